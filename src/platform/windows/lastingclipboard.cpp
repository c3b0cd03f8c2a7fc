// The Windows clipboard, written directly: Unicode text exactly as the list is (Qt's clipboard
// would turn every LF into CR LF), and the table as "HTML Format". The data lies in the
// clipboard's own memory, so Windows keeps it after the program has ended.

#include "platform/lastingclipboard.h"
#include "widetext.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace namfex {
namespace {

constexpr int OpenAttempts = 20; // another program may hold the clipboard for a moment
constexpr DWORD OpenRetryMs = 25;

// Moveable global memory holding `size` bytes of `data`, as the clipboard takes it; null when
// there is none.
HGLOBAL globalCopy(const void* data, std::size_t size)
{
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return nullptr;
    std::memcpy(::GlobalLock(memory), data, size);
    ::GlobalUnlock(memory);
    return memory;
}

// The table's document in "HTML Format": a header with the byte offsets of the document and of
// the part to paste (the body's content, between the marks), then the document.
std::string htmlFormat(std::string_view document)
{
    constexpr std::string_view Body = "<body>", StartMark = "<!--StartFragment-->", EndMark = "<!--EndFragment-->";
    const std::size_t bodyStart = document.find(Body) + Body.size();
    const std::size_t bodyEnd = document.rfind("</body>");
    std::string page(document.substr(0, bodyStart));
    const std::size_t fragmentStart = page.size() + StartMark.size();
    page.append(StartMark).append(document.substr(bodyStart, bodyEnd - bodyStart));
    const std::size_t fragmentEnd = page.size();
    page.append(EndMark).append(document.substr(bodyEnd));

    constexpr char Header[] =
        "Version:0.9\r\nStartHTML:%010llu\r\nEndHTML:%010llu\r\nStartFragment:%010llu\r\nEndFragment:%010llu\r\n";
    // Each of the four numbers takes ten digits where its pattern takes seven characters.
    constexpr std::size_t HeaderSize = sizeof Header - 1 + 4 * (10 - (sizeof "%010llu" - 1));
    const auto offset = [](std::size_t inPage) { return static_cast<unsigned long long>(HeaderSize + inPage); };
    std::string header(HeaderSize + 1, '\0');
    std::snprintf(header.data(), header.size(), Header, offset(0), offset(page.size()), offset(fragmentStart),
                  offset(fragmentEnd));
    header.pop_back();
    return header + page;
}

class WindowsClipboardSink final : public ClipboardSink
{
public:
    bool setText(std::string text, std::string table) override
    {
        const std::wstring wide = widened(text);
        std::string().swap(text);
        HGLOBAL textMemory = globalCopy(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t)); // with its ending zero
        const std::string html = table.empty() ? std::string() : htmlFormat(table);
        HGLOBAL htmlMemory = html.empty() ? nullptr : globalCopy(html.c_str(), html.size() + 1);
        const bool placed = textMemory && (html.empty() || htmlMemory) && place(textMemory, htmlMemory);
        // What the clipboard did not take is still this program's.
        if (textMemory)
            ::GlobalFree(textMemory);
        if (htmlMemory)
            ::GlobalFree(htmlMemory);
        return placed;
    }

private:
    // Hands both to the clipboard, which owns them from then on; false when it took neither.
    static bool place(HGLOBAL& text, HGLOBAL& html)
    {
        // A window of our own owns the clipboard while it is written; the data stays after it.
        HWND owner = ::CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        bool open = false;
        for (int attempt = 0; attempt < OpenAttempts && !(open = ::OpenClipboard(owner)); ++attempt)
            ::Sleep(OpenRetryMs);
        bool placed = false;
        if (open) {
            placed = ::EmptyClipboard() && ::SetClipboardData(CF_UNICODETEXT, text);
            if (placed)
                text = nullptr;
            if (placed && html && ::SetClipboardData(::RegisterClipboardFormatW(L"HTML Format"), html))
                html = nullptr;
            ::CloseClipboard();
        }
        if (owner)
            ::DestroyWindow(owner);
        return placed;
    }
};

} // namespace

std::unique_ptr<ClipboardSink> LastingClipboard()
{
    return std::make_unique<WindowsClipboardSink>();
}

} // namespace namfex
