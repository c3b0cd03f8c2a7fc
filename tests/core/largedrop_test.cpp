#include "options/optionset.h"

#include "support/diskdrop.h"
#include "support/temptree.h"

#include <gtest/gtest.h>

#include <set>

using namespace namfex;

namespace {

// A drop far beyond the 32,767 entries an old list box could count.
TEST(LargeDropTest, HundredThousandFiles)
{
    test::TempTree tree({}, test::TempTree::fastBase());
    constexpr int Folders = 100, FilesPerFolder = 1000;
    tree.addMany("", Folders, FilesPerFolder, "ordner", "datei");
    // The defaults: sorted bare file names, walked.
    const test::DiskDrop drop = test::dropOnDisk(DefaultOptionText, {tree.root()});
    EXPECT_TRUE(drop.outcome.failures.empty());
    const std::vector<std::string>& lines = drop.lines;
    ASSERT_EQ(lines.size(), std::size_t(Folders * FilesPerFolder));
    EXPECT_EQ(lines.front(), "datei0.txt");
    EXPECT_EQ(lines.back(), "datei999.txt");
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << "ASCII names of one case sort like bytes";
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), std::size_t(FilesPerFolder));
}

} // namespace
