/*
 * Builds and reads path requests. Encode writes the header, the optional preset and the
 * length-prefixed paths in one string. PathRequestReader gathers arriving chunks in a buffer;
 * parse consumes every field that is already whole, erases what it consumed, and records its
 * progress in m_haveHeader, m_needPreset and m_paths so the next feed resumes where it stopped. A
 * request is Complete only when exactly its declared paths have arrived with no byte left over,
 * and only then does take hand it on.
 */
#include "collect/pathrequest.h"

#include "collect/names.h"

namespace namfex {
namespace {

constexpr std::string_view Magic = "NMFXPATH";
constexpr std::string_view ShowMagic = "NMFXSHOW";
// Eight bytes of magic, then the version and the count, four bytes each.
constexpr std::size_t HeaderBytes = 16;

void appendNumber(std::string& out, std::uint32_t value)
{
    // Most significant byte first: 0x00010002 becomes 00 01 00 02.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Callers make sure at least four bytes are there.
std::uint32_t readNumber(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

bool isAcceptableText(std::string_view text, std::size_t maxBytes)
{
    return !text.empty() && text.size() <= maxBytes && text.find('\0') == std::string_view::npos && isValidUtf8(text);
}

bool isAcceptablePath(std::string_view path)
{
    return isAcceptableText(path, PathRequest::MaxPathBytes) && path.front() == '/';
}

} // namespace

std::optional<std::string> PathRequest::Encode(const std::vector<std::string>& paths, const std::string& preset)
{
    // An empty preset means version 1 and no preset field; a non-empty one is checked before
    // anything is written.
    if (paths.size() > MaxPaths || (!preset.empty() && !isAcceptableText(preset, MaxPresetBytes)))
        return std::nullopt;
    std::string out(Magic);
    appendNumber(out, preset.empty() ? Version : PresetVersion);
    appendNumber(out, static_cast<std::uint32_t>(paths.size()));
    if (!preset.empty()) {
        appendNumber(out, static_cast<std::uint32_t>(preset.size()));
        out.append(preset);
    }
    for (const std::string& path : paths) {
        // The limit counts the bytes already written, the header included, plus the length field.
        // A list that would pass MaxBytes fails as a whole instead of being cut short.
        if (!isAcceptablePath(path) || out.size() + 4 + path.size() > MaxBytes)
            return std::nullopt;
        appendNumber(out, static_cast<std::uint32_t>(path.size()));
        out.append(path);
    }
    return out;
}

std::string PathRequest::EncodeShow()
{
    std::string out(ShowMagic);
    appendNumber(out, Version);
    appendNumber(out, 0);
    return out;
}

PathRequestReader::State PathRequestReader::feed(std::string_view bytes)
{
    if (bytes.empty())
        return m_state;
    // Once the outcome is decided, any further non-empty chunk makes the request malformed; an
    // empty chunk changes nothing.
    if (m_state != State::Incomplete) {
        m_state = State::Malformed; // nothing may follow the request
        return m_state;
    }
    // The bytes received are counted, not the buffer's size, because parse erases what it has
    // consumed.
    m_received += bytes.size();
    if (m_received > PathRequest::MaxBytes) {
        m_state = State::Malformed;
        return m_state;
    }
    m_buffer.append(bytes);
    m_state = parse();
    // The buffer is released as soon as the outcome is known.
    if (m_state != State::Incomplete)
        m_buffer.clear();
    return m_state;
}

void PathRequestReader::take()
{
    if (m_state != State::Complete)
        return;
    if (m_asksToShow) {
        if (m_show)
            m_show();
    } else if (m_deliver) {
        m_deliver(m_paths, m_preset);
    }
}

PathRequestReader::State PathRequestReader::parse()
{
    std::size_t pos = 0;
    const auto available = [&] { return m_buffer.size() - pos; };
    if (!m_haveHeader) {
        if (available() < HeaderBytes)
            return State::Incomplete;
        const std::string_view header(m_buffer.data(), HeaderBytes);
        // For NMFXSHOW, m_needPreset stays false, so only version 1 passes the test below.
        m_asksToShow = header.substr(0, ShowMagic.size()) == ShowMagic;
        const std::uint32_t version = readNumber(header.substr(8));
        m_needPreset = version == PathRequest::PresetVersion && !m_asksToShow;
        if ((!m_asksToShow && header.substr(0, Magic.size()) != Magic) ||
            (version != PathRequest::Version && !m_needPreset))
            return State::Malformed;
        m_count = readNumber(header.substr(12));
        // The count is bounded before any path is read, and a show request must declare zero
        // paths.
        if (m_count > PathRequest::MaxPaths || (m_asksToShow && m_count != 0))
            return State::Malformed;
        m_haveHeader = true;
        pos = HeaderBytes;
    }
    if (m_needPreset) {
        // The preset's length is judged as soon as its four bytes arrive, before the text itself
        // has come.
        const bool haveLength = available() >= 4;
        const std::uint32_t length = haveLength ? readNumber(std::string_view(m_buffer).substr(pos, 4)) : 0;
        if (haveLength && (length == 0 || length > PathRequest::MaxPresetBytes))
            return State::Malformed;
        if (!haveLength || available() < 4 + std::size_t{length}) {
            // The next call starts at the preset's length, and m_haveHeader keeps the header from
            // being read again.
            m_buffer.erase(0, pos); // the header is read; the preset follows
            return State::Incomplete;
        }
        m_preset = m_buffer.substr(pos + 4, length);
        if (!isAcceptableText(m_preset, PathRequest::MaxPresetBytes))
            return State::Malformed;
        m_needPreset = false;
        pos += 4 + length;
    }
    // A path whose length field or bytes have not fully arrived stops the loop and stays in the
    // buffer for the next feed.
    while (m_paths.size() < m_count) {
        if (available() < 4)
            break;
        const std::uint32_t length = readNumber(std::string_view(m_buffer).substr(pos, 4));
        // The declared length is checked before waiting for the bytes, so a length of 70000 fails
        // at once.
        if (length == 0 || length > PathRequest::MaxPathBytes)
            return State::Malformed;
        if (available() < 4 + std::size_t{length})
            break;
        std::string path = m_buffer.substr(pos + 4, length);
        if (!isAcceptablePath(path))
            return State::Malformed;
        m_paths.push_back(std::move(path));
        pos += 4 + length;
    }
    m_buffer.erase(0, pos); // what is left is the start of the next path
    if (m_paths.size() < m_count)
        return State::Incomplete;
    // With all declared paths read, any remaining byte means the request ran past its end.
    return m_buffer.empty() ? State::Complete : State::Malformed;
}

} // namespace namfex
