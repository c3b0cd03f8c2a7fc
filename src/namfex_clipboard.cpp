// namfex-clipboard: keeps a list on the clipboard after the program that made it has ended
// (see platform/clipboardholder.h). Started by Namfex! and namfex-list, not by hand.

#include "platform/clipboardkeeper.h"

int main(int argc, char* argv[])
{
    return namfex::RunClipboardHolder(argc, argv);
}
