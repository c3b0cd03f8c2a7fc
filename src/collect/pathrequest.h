#pragma once

#include "platform/services.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace namfex {

// A request from one start of the window program to the window already running: a bounded list
// of absolute UTF-8 paths to be processed as a drop of those items, and nothing else. On the
// wire: the 8 bytes "NMFXPATH", the format version and the number of paths (32 bits each, most
// significant byte first), then every path as its length (32 bits) and its bytes. An empty list
// stands for arguments that are no file list. A start without items sends "NMFXSHOW" with the
// version and a count of 0 instead: the running window only comes to the front.
// A request for a drop with a preset's shape is of format version 2: after the header, the
// preset's name as its length (32 bits) and its UTF-8 bytes, then the paths. A request without
// a preset stays at version 1, which every window reads; a window that knows only version 1
// refuses one of version 2 as a whole, so that no drop is made with a shape other than asked.
namespace PathRequest {

constexpr std::uint32_t Version = 1;
constexpr std::uint32_t PresetVersion = 2;
constexpr std::size_t MaxPaths = 262144;
constexpr std::size_t MaxPathBytes = 65536;
constexpr std::size_t MaxPresetBytes = 1024;
constexpr std::size_t MaxBytes = 16 * 1024 * 1024; // the whole request, header included

// The request's bytes; nothing when the list is beyond the limits or a path is not absolute,
// not UTF-8 or holds a NUL byte, or the preset's name (empty: none) is longer than
// MaxPresetBytes, not UTF-8 or holds a NUL byte.
std::optional<std::string> Encode(const std::vector<std::string>& paths, const std::string& preset = {});

// The request of a start without items: the window shows itself, nothing is processed.
std::string EncodeShow();

} // namespace PathRequest

// Reads one path request as its bytes arrive; bytes past the end of the request make it
// malformed. take() hands the paths of a complete request to `deliver`, in their order, with
// the preset's name (empty without one), or calls `show` for the request of a start without items.
class PathRequestReader final : public RequestReader
{
public:
    using Delivery = std::function<void(std::vector<std::string> paths, std::string preset)>;
    explicit PathRequestReader(Delivery deliver = {}, std::function<void()> show = {})
        : m_deliver(std::move(deliver)), m_show(std::move(show))
    {
    }

    State feed(std::string_view bytes) override;
    void take() override;
    State state() const { return m_state; }
    const std::vector<std::string>& paths() const { return m_paths; }
    const std::string& preset() const { return m_preset; }
    bool asksToShow() const { return m_asksToShow; }

private:
    State parse();

    Delivery m_deliver;
    std::function<void()> m_show;
    bool m_asksToShow = false; // the request is "NMFXSHOW"
    State m_state = State::Incomplete;
    std::string m_buffer; // received, not yet taken apart
    std::size_t m_received = 0;
    bool m_haveHeader = false;
    bool m_needPreset = false; // a request of PresetVersion whose preset has not been read yet
    std::uint32_t m_count = 0;
    std::string m_preset;
    std::vector<std::string> m_paths;
};

} // namespace namfex
