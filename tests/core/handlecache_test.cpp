/*
 * Tests HandleCache through scripted steps. Each step calls hold, pin, unpin, take, takeUnpinned,
 * stopHolding or takeAny on the CachedHandle entry of a lettered directory and checks which handle
 * comes back. At the end, the directories whose entries still carry a handle must match both the
 * case's expected set and the handles that takeAny drains from the cache. Because each handle is
 * its directory's letter, every returned handle names the directory it belonged to.
 */
#include "collect/walk/handlecache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace namfex {
namespace {

// Directories a..z; the handle of directory c is 'c', so that what a call returns names the
// directory it was held for. "" stands for NoDirectory.
DirHandle handleOf(char dir)
{
    // The letter's character code is used directly as the handle value.
    return static_cast<DirHandle>(dir);
}
std::string nameOf(DirHandle handle)
{
    return handle == NoDirectory ? std::string() : std::string(1, static_cast<char>(handle));
}

// A sequence of calls on a cache of a given budget, each with what it returns, and the
// directories whose handles are held at the end.
TEST(HandleCacheTest, PinUnpinAndEvict)
{
    enum class Call : std::uint8_t { Hold, Pin, Unpin, Take, TakeUnpinned, StopHolding, TakeAny };
    struct Step
    {
        Call call;
        char dir;             // the directory it is made for; none for the cache-wide ones
        std::string returned; // the handle it returns, by its directory; "" for none
    };
    struct Case
    {
        const char* name;
        // The number of handles the cache may hold at once; 0 holds none, and hold hands the new
        // handle straight back.
        int budget;
        std::vector<Step> steps;
        std::string heldAtEnd;
    };
    using enum Call;
    // In these cases, hold returns the handle it let go: the oldest unpinned one, or the new one
    // when all are pinned. pin returns the held handle and makes it the newest, or nothing if none
    // is held. take returns nothing while the handle is pinned. For example, with budget 2,
    // holding a and b and then c returns a.
    const Case cases[] = {
        {"WithinTheBudgetEverythingIsHeld", 3, {{Hold, 'a', ""}, {Hold, 'b', ""}, {Hold, 'c', ""}}, "abc"},
        {"PastTheBudgetTheOldestGoes", 2, {{Hold, 'a', ""}, {Hold, 'b', ""}, {Hold, 'c', "a"}}, "bc"},
        {"APinMakesItTheNewest",
         2,
         {{Hold, 'a', ""}, {Hold, 'b', ""}, {Pin, 'a', "a"}, {Unpin, 'a', ""}, {Hold, 'c', "b"}},
         "ac"},
        {"APinnedOneStays", 2, {{Hold, 'a', ""}, {Hold, 'b', ""}, {Pin, 'a', "a"}, {Hold, 'c', "b"}}, "ac"},
        {"AllPinnedTheNewOneGoes",
         2,
         {{Hold, 'a', ""}, {Hold, 'b', ""}, {Pin, 'a', "a"}, {Pin, 'b', "b"}, {Hold, 'c', "c"}},
         "ab"},
        {"PinnedTwiceStaysUntilBothAreDone",
         1,
         {{Hold, 'a', ""},
          {Pin, 'a', "a"},
          {Pin, 'a', "a"},
          {Unpin, 'a', ""},
          {Hold, 'b', "b"},
          {Unpin, 'a', ""},
          {Hold, 'c', "a"}},
         "c"},
        {"NoBudgetHoldsNothing", 0, {{Hold, 'a', "a"}}, ""},
        {"PinningWhatIsNotHeldPinsNothing",
         1,
         {{Pin, 'a', ""}, {Hold, 'a', ""}, {Take, 'a', "a"}, {Pin, 'a', ""}, {Hold, 'b', ""}},
         "b"},
        {"TakeLeavesAPinnedOne",
         2,
         {{Hold, 'a', ""},
          {Hold, 'b', ""},
          {Pin, 'a', "a"},
          {Take, 'a', ""},
          {Take, 'b', "b"},
          {Unpin, 'a', ""},
          {Take, 'a', "a"},
          {Take, 'a', ""}},
         ""},
        {"TakenOnesMakeRoom", 2, {{Hold, 'a', ""}, {Hold, 'b', ""}, {Take, 'a', "a"}, {Hold, 'c', ""}}, "bc"},
        {"StopHoldingLetsTheUnpinnedOnesGoOldestFirst",
         3,
         {{Hold, 'a', ""},
          {Hold, 'b', ""},
          {Hold, 'c', ""},
          {Pin, 'b', "b"},
          {StopHolding, 0, ""},
          {TakeUnpinned, 0, "a"},
          {TakeUnpinned, 0, "c"},
          {TakeUnpinned, 0, ""},
          {Hold, 'd', "d"}},
         "b"},
        {"StoppedThePinnedOneComesOutOnceDone",
         2,
         {{Hold, 'a', ""}, {Pin, 'a', "a"}, {StopHolding, 0, ""}, {Take, 'a', ""}, {Unpin, 'a', ""}, {Take, 'a', "a"}},
         ""},
        {"TakeAnyTakesPinnedOnesToo",
         3,
         {{Hold, 'a', ""}, {Hold, 'b', ""}, {Pin, 'a', "a"}, {TakeAny, 0, "b"}, {TakeAny, 0, "a"}, {TakeAny, 0, ""}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandleCache cache(c.budget);
        // dirs[step.dir] default-constructs an entry the first time a letter is used. Because the
        // map is ordered by letter, the held string built from it comes out sorted.
        std::map<char, CachedHandle> dirs;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            DirHandle returned = NoDirectory;
            switch (step.call) {
            case Hold:
                returned = cache.hold(dirs[step.dir], handleOf(step.dir));
                break;
            case Pin:
                returned = cache.pin(dirs[step.dir]);
                break;
            case Unpin:
                // unpin returns nothing, so returned stays NoDirectory and the step's expected
                // text must be empty.
                cache.unpin(dirs[step.dir]);
                break;
            case Take:
                returned = cache.take(dirs[step.dir]);
                break;
            case TakeUnpinned:
                returned = cache.takeUnpinned();
                break;
            case StopHolding:
                // After stopHolding, handles are no longer kept. In the case above, the later hold
                // of d returns d at once, and pinned ones come out through take once they are
                // unpinned.
                cache.stopHolding();
                EXPECT_FALSE(cache.holding());
                break;
            case TakeAny:
                returned = cache.takeAny();
                break;
            }
            EXPECT_EQ(nameOf(returned), step.returned);
        }
        // The directories that hold a handle are those the cache gives back at the end.
        std::string held;
        // An entry that still carries a handle is one the cache holds; it must carry its own
        // directory's handle.
        for (const auto& [dir, entry] : dirs) {
            if (entry.handle != NoDirectory) {
                EXPECT_EQ(entry.handle, handleOf(dir));
                held += dir;
            }
        }
        EXPECT_EQ(cache.size(), static_cast<int>(held.size()));
        // max with 0 keeps the bound meaningful if a budget is ever negative.
        EXPECT_LE(cache.size(), std::max(c.budget, 0));
        std::string all;
        // takeAny also yields pinned handles and returns NoDirectory once the cache is empty. The
        // loop relies on that to end.
        for (DirHandle handle = cache.takeAny(); handle != NoDirectory; handle = cache.takeAny())
            all += nameOf(handle);
        // The order in which takeAny hands handles out is not checked, so the drained names are
        // sorted before comparing.
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, held);
        EXPECT_EQ(held, c.heldAtEnd);
        EXPECT_EQ(cache.size(), 0);
    }
}

} // namespace
} // namespace namfex
