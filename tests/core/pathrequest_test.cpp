/*
 * Tests the byte format that hands a list of absolute paths, and optionally a preset name, to a
 * running window, together with its step-by-step reader. Encode returns the bytes, or nothing when
 * a limit or path rule is broken. Every request starts with a 16-byte header: an eight-byte tag, a
 * four-byte version and a four-byte count. Each path then follows as a length-prefixed entry.
 * PathRequestReader::feed takes the bytes in pieces of any size and reports Incomplete, Complete
 * or Malformed. Once a request is Complete, take passes the paths and preset to the delivery
 * callback, or calls the show callback for a show request. The helpers below rebuild the bytes by
 * hand so that tests can craft requests that Encode would never write.
 */
#include "collect/pathrequest.h"

#include <gtest/gtest.h>

using namespace namfex;

namespace {

using Paths = std::vector<std::string>;
using State = PathRequestReader::State;

// Writes the value as four bytes, most significant first. For example, 258 becomes 00 00 01 02.
// Each cast keeps only the low eight bits of its shifted value.
std::string number(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// Eight tag bytes, the version and the count make sixteen bytes, which is why the tests compare
// substr(0, 16) with this. The default version is the plain one, without a preset.
std::string header(std::uint32_t count, std::uint32_t version = PathRequest::Version)
{
    return "NMFXPATH" + number(version) + number(count);
}

// The prefix counts bytes, not characters, so in UTF-8 "Größe" has a length of 7.
std::string entry(const std::string& path)
{
    return number(static_cast<std::uint32_t>(path.size())) + path;
}

TEST(PathRequestTest, ReadsWhatWasWrittenInAnyPieces)
{
    // The paths cover multibyte UTF-8, the root alone and an embedded line feed, which is allowed,
    // unlike NUL. The last path is 5001 bytes, longer than a 4096-byte piece, so one entry is
    // spread over several feeds.
    const Paths paths{"/home/u/Größe.txt", "/", "/tmp/a\nb", std::string("/") + std::string(5000, 'x')};
    const auto bytes = PathRequest::Encode(paths);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 16), header(4));
    // Pieces of 1, 3 and 17 bytes cut the header and the length prefixes in the middle. The full
    // size feeds everything at once, and substr shortens the last piece at the end.
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{3}, std::size_t{17}, std::size_t{4096}, bytes->size()}) {
        SCOPED_TRACE(piece);
        PathRequestReader reader;
        State state = State::Incomplete;
        for (std::size_t at = 0; at < bytes->size(); at += piece) {
            // The state checked here is the one before this piece is fed, so Complete may appear
            // only after the last byte.
            EXPECT_EQ(state, State::Incomplete) << "complete before its end, at " << at;
            state = reader.feed(std::string_view(*bytes).substr(at, piece));
        }
        EXPECT_EQ(state, State::Complete);
        EXPECT_EQ(reader.paths(), paths);
    }
}

TEST(PathRequestTest, AnEmptyListIsARequest)
{
    // An empty list is only a header with count 0, and it is Complete at once.
    const auto bytes = PathRequest::Encode({});
    ASSERT_TRUE(bytes);
    PathRequestReader reader;
    EXPECT_EQ(reader.feed(*bytes), State::Complete);
    EXPECT_TRUE(reader.paths().empty());
}

// A start without items asks the running window to come to the front: no list is delivered,
// not even an empty one (that one means items that are no file list).
TEST(PathRequestTest, AShowRequestShowsAndDeliversNothing)
{
    int shown = 0;
    std::vector<Paths> delivered;
    // The first callback receives the paths and the preset name, and the second is the show
    // callback. The default constructor used elsewhere takes neither.
    PathRequestReader reader([&](Paths paths, std::string) { delivered.push_back(std::move(paths)); },
                             [&] { ++shown; });
    EXPECT_EQ(reader.feed(PathRequest::EncodeShow()), State::Complete);
    EXPECT_TRUE(reader.asksToShow());
    reader.take();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(delivered.empty());

    PathRequestReader emptyList([&](Paths paths, std::string) { delivered.push_back(std::move(paths)); },
                                [&] { ++shown; });
    // An empty list still goes to the delivery callback as one empty Paths, and it does not count
    // as a show request.
    ASSERT_EQ(emptyList.feed(*PathRequest::Encode({})), State::Complete);
    EXPECT_FALSE(emptyList.asksToShow());
    emptyList.take();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(delivered, std::vector<Paths>{Paths{}});
}

TEST(PathRequestTest, NothingBeyondTheLimitsIsWritten)
{
    EXPECT_FALSE(PathRequest::Encode(Paths(PathRequest::MaxPaths + 1, "/a")));
    // A path of MaxPathBytes + 1 bytes is refused, so the limit is MaxPathBytes inclusive.
    EXPECT_FALSE(PathRequest::Encode({"/" + std::string(PathRequest::MaxPathBytes, 'a')}));
    // Each path is 60000 bytes, and MaxBytes / 60000 + 1 of them add up to more than MaxBytes.
    // This tests the limit on the whole request, not the one on a single path.
    EXPECT_FALSE(PathRequest::Encode(Paths(PathRequest::MaxBytes / 60000 + 1, "/" + std::string(59999, 'a'))));
    for (const std::string& path :
         {std::string(), std::string("relativ"), std::string("/caf\xE9"), std::string("/a\0b", 4)}) {
        SCOPED_TRACE(path);
        // One bad path next to a good one makes Encode refuse the whole list.
        EXPECT_FALSE(PathRequest::Encode({"/ok", path}));
    }
    // A thousand short paths stay within every limit.
    EXPECT_TRUE(PathRequest::Encode(Paths(1000, "/a")));
}

// Whatever else arrives is dropped as a whole: no path of it is taken.
TEST(PathRequestTest, MalformedRequests)
{
    // The preset variant puts one length-prefixed name between the header and the paths, and the
    // count still counts paths only. Counts and lengths over the limits are refused from the
    // number alone, before any path bytes arrive.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"another program's data", "GET / HTTP/1.0\r\n\r\n"},
        {"a command", "NMFXQUIT" + number(1) + number(0)},
        {"another version", header(1, 3) + entry("/a")},
        {"an empty preset", header(1, PathRequest::PresetVersion) + number(0) + entry("/a")},
        {"a preset too long", header(1, PathRequest::PresetVersion) + number(PathRequest::MaxPresetBytes + 1)},
        {"a preset not UTF-8", header(1, PathRequest::PresetVersion) + entry("Caf\xE9") + entry("/a")},
        {"a preset with a NUL byte",
         header(1, PathRequest::PresetVersion) + entry(std::string("a\0b", 3)) + entry("/a")},
        {"too many paths", header(PathRequest::MaxPaths + 1)},
        {"an empty path", header(1) + number(0)},
        {"a path too long", header(1) + number(PathRequest::MaxPathBytes + 1)},
        {"a relative path", header(1) + entry("a/b")},
        {"not UTF-8", header(1) + entry("/caf\xE9")},
        {"a NUL byte", header(1) + entry(std::string("/a\0b", 4))},
        {"bytes after the list", header(1) + entry("/a") + "x"},
        {"a second request after the first", header(0) + header(0)},
        {"a show request with paths", "NMFXSHOW" + number(PathRequest::Version) + number(1) + entry("/a")},
        {"a show request of another version", "NMFXSHOW" + number(2) + number(0)},
        {"bytes after a show request", PathRequest::EncodeShow() + "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PathRequestReader reader;
        EXPECT_EQ(reader.feed(c.bytes), State::Malformed);
        // A Malformed reader stays Malformed, so later bytes cannot revive a bad request.
        EXPECT_EQ(reader.feed("more"), State::Malformed) << "stays malformed";
    }
}

TEST(PathRequestTest, TooMuchIsMalformedBeforeItEnds)
{
    // Paths of the largest size, more of them than the whole request may hold: refused as soon
    // as the size is passed, not kept in memory to the end.
    PathRequestReader reader;
    // Each entry is as long as a single path may be, so only the limit on the whole request can
    // stop it.
    const std::string path = "/" + std::string(PathRequest::MaxPathBytes - 1, 'a');
    ASSERT_EQ(reader.feed(header(PathRequest::MaxPaths)), State::Incomplete);
    // The 16 bytes already sent are the header.
    std::size_t sent = 16;
    State state = State::Incomplete;
    // The bound lets at most one entry past MaxBytes through, so a reader that never refuses ends
    // the loop instead of running through MaxPaths large entries.
    while (state == State::Incomplete && sent <= PathRequest::MaxBytes + entry(path).size()) {
        state = reader.feed(entry(path));
        sent += entry(path).size();
    }
    EXPECT_EQ(state, State::Malformed);
    EXPECT_LE(sent, PathRequest::MaxBytes + entry(path).size());
}

TEST(PathRequestTest, ATruncatedRequestStaysIncomplete)
{
    for (const std::string& bytes :
         {header(2) + entry("/a") + entry("/bc"),
          header(2, PathRequest::PresetVersion) + entry("Fotos") + entry("/a") + entry("/bc")}) {
        // Every strict prefix, including an empty one and cuts inside a header, prefix or preset
        // name, must be Incomplete rather than Malformed.
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            SCOPED_TRACE(size);
            PathRequestReader reader;
            EXPECT_EQ(reader.feed(bytes.substr(0, size)), State::Incomplete);
        }
    }
}

// A drop with a preset's shape: the name goes with the paths, under a format version of its
// own, so that a window that knows only the plain request refuses it instead of making the drop
// with its own shape. A request without a preset keeps the plain version.
TEST(PathRequestTest, APresetGoesWithThePathsUnderItsOwnVersion)
{
    const Paths paths{"/home/u/Größe.txt", "/tmp/a b"};
    // Typographic quotes, double quotes and "$HOME" must come through byte for byte, with no
    // expansion.
    const std::string preset = "Fotos „neu“ \"$HOME\"";
    const auto bytes = PathRequest::Encode(paths, preset);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 16), header(2, PathRequest::PresetVersion));
    // An empty preset name gives the plain version, which matches the reader refusing an empty
    // preset under PresetVersion.
    EXPECT_EQ(PathRequest::Encode(paths, {})->substr(0, 16), header(2));
    // Pieces of 5 and 19 bytes cut inside the version field and inside the preset entry.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{19}, bytes->size()}) {
        SCOPED_TRACE(piece);
        std::vector<std::pair<Paths, std::string>> delivered;
        PathRequestReader reader(
            [&](Paths p, std::string name) { delivered.emplace_back(std::move(p), std::move(name)); });
        State state = State::Incomplete;
        for (std::size_t at = 0; at < bytes->size(); at += piece)
            state = reader.feed(std::string_view(*bytes).substr(at, piece));
        ASSERT_EQ(state, State::Complete);
        reader.take();
        EXPECT_EQ(delivered, (std::vector<std::pair<Paths, std::string>>{{paths, preset}}));
    }

    PathRequestReader plain;
    ASSERT_EQ(plain.feed(*PathRequest::Encode(paths)), State::Complete);
    EXPECT_EQ(plain.preset(), "");
    // The preset name follows the same rules as a path: valid UTF-8, no NUL, and at most
    // MaxPresetBytes.
    for (const std::string& name :
         {std::string("Caf\xE9"), std::string("a\0b", 3), std::string(PathRequest::MaxPresetBytes + 1, 'x')}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(PathRequest::Encode(paths, name));
    }
}

} // namespace
