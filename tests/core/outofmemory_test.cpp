// Memory running out during a drop: a message, not an abort. Each case runs in a child
// process whose address space is limited.

#include "collect/collation.h"
#include "collect/dropprocessor.h"
#include "collect/namelist.h"
#include "options/optionset.h"

#include "support/endlessfilesystem.h"
#include "support/memorylimit.h"
#include "support/optiontext.h"
#include "support/recorders.h"
#include "support/temptree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

using namespace namfex;

namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;

// Checks a condition in the child; a failed one is told on standard error and ends it with 1.
void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "failed: %s\n", what);
        std::_Exit(1);
    }
}

void dropUntilMemoryRunsOut(const char* optionText, const std::string& small)
{
    const OptionSet options = test::OptionsFrom(optionText);
    test::EndlessFileSystem fs;
    test::RecordingClipboard clipboard;
    clipboard.text = "vorher";
    test::RecordingMessages messages;
    NoYield yield;
    DropProcessor processor(options, fs, clipboard, messages, yield, "de_DE.UTF-8");
    ::alarm(60); // a walk that hangs ends the child, and fails the test
    require(test::limitAddressSpace(256 * MiB), "address space limited");

    const DropOutcome outcome = processor.CollectDroppedNames({small + "/a.txt", test::EndlessFileSystem::Root});
    require(outcome.outOfMemory, "memory ran out");
    require(outcome.failures.empty() && outcome.rejected == 0 && !outcome.abandoned, "nothing else reported");
    require(clipboard.writes == 0 && clipboard.text == "vorher", "clipboard untouched");
    require(processor.results().size() == 0, "results let go");
    require(processor.walker().FoundFiles().empty() && processor.walker().FoundDirs().empty(), "walk let go");
    require(messages.messages.isEmpty(), "the core shows no message of its own");

    // What the drop held is free again: the next drop, under the same limit, is complete.
    const DropOutcome next = processor.CollectDroppedNames({small});
    require(!next.outOfMemory && next.failures.empty(), "next drop without failure");
    require(clipboard.text == small + "\r\n" + small + "/a.txt\r\n", "next drop's list");
    std::fprintf(stderr, "next drop complete\n");
    std::_Exit(0);
}

TEST(OutOfMemoryTest, DropLetsGoOfEverythingAndTheNextDropWorks)
{
    if (!test::AddressSpaceCanBeLimited)
        GTEST_SKIP() << "no address space limit under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::TempTree tree{"small/", "small/a.txt"};
    // Full paths, files and folders, walked: unsorted, and sorted.
    for (const char* optionText : {"10100011000110", "01100011000110"}) {
        SCOPED_TRACE(optionText);
        EXPECT_EXIT(dropUntilMemoryRunsOut(optionText, tree.path("small")), testing::ExitedWithCode(0),
                    "next drop complete");
    }
}

TEST(OutOfMemoryTest, SortOnSeveralThreadsThrowsOnTheCallingThread)
{
    if (!test::AddressSpaceCanBeLimited)
        GTEST_SKIP() << "no address space limit under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto sortWithoutMemory = [] {
        NameArena arena;
        std::vector<std::string_view> names;
        for (int i = 0; i < 400000; ++i)
            names.push_back(arena.store("/Ordner " + std::to_string(i % 97) + "/Datei Nummer ", std::to_string(i)));
        const NameCollator collator("de_DE.UTF-8");
        ::alarm(60);
        // Room for the helper's stack, not for the keys of the names.
        require(test::limitAddressSpace(12 * MiB), "address space limited");
        try {
            collator.sort(names, 2);
        } catch (const std::bad_alloc&) {
            std::fprintf(stderr, "thrown here\n");
            std::_Exit(0);
        }
        require(false, "memory ran out");
    };
    EXPECT_EXIT(sortWithoutMemory(), testing::ExitedWithCode(0), "thrown here");
}

} // namespace
