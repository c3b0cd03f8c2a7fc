// A program that leaves a list on the clipboard as the window does when it ends, for the
// clipboard tests:
//   namfex_keeperpeer HOLDER TEXT [TABLE]
//     puts TEXT (and the HTML TABLE beside it) on the clipboard through the program's clipboard
//     sink, then ends, handing them on to the clipboard holder HOLDER (no clipboard manager
//     runs). Prints "kept" when the holder took them over; ends with status 1 otherwise.

#include "platform/clipboardkeeper.h"
#include "platform/qt/qtservices.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string holder = argv[1], text = argv[2], table = argc > 3 ? argv[3] : "";
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    namfex::ClipboardKeeper keeper(holder);
    namfex::QtClipboardSink sink;
    if (!sink.setText(text, table))
        return 1;
    if (keeper.keepAfterExit().kept != namfex::ClipboardKeeper::Kept::ByHolder)
        return 1;
    std::puts("kept");
    return 0;
}
