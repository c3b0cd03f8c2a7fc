// Reads the Windows clipboard for the tests that run the window program under Wine, where the
// X clipboard shows it only while the program runs and with its line ends changed:
//   clipboardtext            the text (CF_UNICODETEXT) as UTF-8, byte for byte, on standard output;
//                            exit status 1 when the clipboard holds no text
//   clipboardtext --formats  the names of the formats on offer, one a line (LF)
//   clipboardtext --html     the "HTML Format" as it is (its header and document, UTF-8);
//                            exit status 1 when the clipboard holds none
// Exit status 2 when the clipboard cannot be opened or the call is wrong.

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>

namespace {

// Another program may hold the clipboard open for a moment (Wine's X bridge while it copies).
bool openClipboard()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(100);
    }
    return false;
}

std::string toUtf8(const wchar_t* text, int length)
{
    if (length == 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

// The predefined formats have no registered name.
std::string formatName(UINT format)
{
    struct Predefined
    {
        UINT format;
        const char* name;
    };
    static constexpr Predefined predefined[] = {
        {CF_TEXT, "CF_TEXT"},
        {CF_BITMAP, "CF_BITMAP"},
        {CF_OEMTEXT, "CF_OEMTEXT"},
        {CF_DIB, "CF_DIB"},
        {CF_UNICODETEXT, "CF_UNICODETEXT"},
        {CF_HDROP, "CF_HDROP"},
        {CF_LOCALE, "CF_LOCALE"},
        {CF_DIBV5, "CF_DIBV5"},
    };
    for (const Predefined& entry : predefined) {
        if (entry.format == format)
            return entry.name;
    }
    wchar_t name[256];
    const int length = GetClipboardFormatNameW(format, name, 256);
    return length > 0 ? toUtf8(name, length) : "#" + std::to_string(format);
}

int printFormats()
{
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format))
        std::printf("%s\n", formatName(format).c_str());
    return 0;
}

int printHtml()
{
    HANDLE data = GetClipboardData(RegisterClipboardFormatW(L"HTML Format"));
    const auto* html = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    if (!html)
        return 1;
    const std::size_t capacity = GlobalSize(data);
    std::size_t length = 0;
    while (length < capacity && html[length] != '\0')
        ++length;
    std::fwrite(html, 1, length, stdout);
    GlobalUnlock(data);
    return 0;
}

int printText()
{
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data)
        return 1;
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    if (!text)
        return 1;
    // The text ends at its first NUL, within the memory it was given.
    const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
    std::size_t length = 0;
    while (length < capacity && text[length] != L'\0')
        ++length;
    const std::string bytes = toUtf8(text, static_cast<int>(length));
    GlobalUnlock(data);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string what = argc == 2 ? argv[1] : "";
    if (argc > 2 || !(what.empty() || what == "--formats" || what == "--html")) {
        std::fputs("Aufruf: clipboardtext [--formats|--html]\n", stderr);
        return 2;
    }
    if (!openClipboard()) {
        std::fputs("clipboardtext: the clipboard cannot be opened\n", stderr);
        return 2;
    }
    // Lines end in LF, and the text's own line ends are written as they are.
    _setmode(_fileno(stdout), _O_BINARY);
    const int status = what == "--formats" ? printFormats() : what == "--html" ? printHtml() : printText();
    CloseClipboard();
    return status;
}
