#include "collect/pathrequest.h"

#include "collect/names.h"

namespace namfex {
namespace {

constexpr std::string_view Magic = "NMFXPATH";
constexpr std::string_view ShowMagic = "NMFXSHOW";
constexpr std::size_t HeaderBytes = 16;

void appendNumber(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::uint32_t readNumber(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

bool isAcceptablePath(std::string_view path)
{
    return !path.empty() && path.size() <= PathRequest::MaxPathBytes && path.front() == '/' &&
           path.find('\0') == std::string_view::npos && isValidUtf8(path);
}

} // namespace

std::optional<std::string> PathRequest::Encode(const std::vector<std::string>& paths)
{
    if (paths.size() > MaxPaths)
        return std::nullopt;
    std::string out(Magic);
    appendNumber(out, Version);
    appendNumber(out, static_cast<std::uint32_t>(paths.size()));
    for (const std::string& path : paths) {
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
    if (m_state != State::Incomplete) {
        m_state = State::Malformed; // nothing may follow the request
        return m_state;
    }
    m_received += bytes.size();
    if (m_received > PathRequest::MaxBytes) {
        m_state = State::Malformed;
        return m_state;
    }
    m_buffer.append(bytes);
    m_state = parse();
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
        m_deliver(m_paths);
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
        m_asksToShow = header.substr(0, ShowMagic.size()) == ShowMagic;
        if ((!m_asksToShow && header.substr(0, Magic.size()) != Magic) ||
            readNumber(header.substr(8)) != PathRequest::Version)
            return State::Malformed;
        m_count = readNumber(header.substr(12));
        if (m_count > PathRequest::MaxPaths || (m_asksToShow && m_count != 0))
            return State::Malformed;
        m_haveHeader = true;
        pos = HeaderBytes;
    }
    while (m_paths.size() < m_count) {
        if (available() < 4)
            break;
        const std::uint32_t length = readNumber(std::string_view(m_buffer).substr(pos, 4));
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
    return m_buffer.empty() ? State::Complete : State::Malformed;
}

} // namespace namfex
