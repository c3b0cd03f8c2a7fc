// namfex-clipboard: keeps a list on the clipboard after the program that made it has ended
// (see platform/clipboardholder.h). Started by Namfex! and namfex-list, not by hand.

#include "platform/x11/runclipboardholder.h"

int main(int argc, char* argv[])
{
    return namfex::RunClipboardHolder(argc, argv);
}
