#include "collect/walk/fileidset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace namfex {
namespace {

// `count` identities that all start their search in the same slot: the set's mixing folds the
// device into the inode, so these differ in both and fold to the same value.
std::vector<FileId> colliding(std::uint64_t count)
{
    std::vector<FileId> ids;
    for (std::uint64_t k = 1; k <= count; ++k)
        ids.push_back({k, (k << 32) ^ (k >> 32) ^ 0x1234});
    return ids;
}

std::vector<FileId> plain(std::uint64_t count, std::uint64_t device)
{
    std::vector<FileId> ids;
    for (std::uint64_t k = 1; k <= count; ++k)
        ids.push_back({device, k});
    return ids;
}

// Each case inserts its identities twice: the first time every one is new, the second time
// none is; all of them are in the set then, and the absent ones are not.
TEST(FileIdSetTest, InsertAndContains)
{
    struct Case
    {
        std::string name;
        std::vector<FileId> inserted;
        std::vector<FileId> absent;
    };
    const Case cases[] = {
        {"Empty", {}, {{1, 1}, {0, 1}}},
        {"One", {{3, 4}}, {{4, 3}, {3, 5}, {0, 4}}},
        {"SameInodeOnOtherDevices", {{1, 7}, {2, 7}, {1ULL << 32, 7}}, {{3, 7}, {1, 8}}},
        // Past three quarters of the first table of 1024: it grows, and grows again.
        {"GrowsPastTheFirstTable", plain(3000, 9), {{9, 3001}, {8, 1}}},
        // One long run of slots: every search walks it to its end.
        {"AllInOneSlot", colliding(50), {colliding(51).back(), {1, 0x1234}}},
        {"AllInOneSlotThroughGrowth", colliding(2000), {colliding(2001).back()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileIdSet set;
        for (const FileId& id : c.absent)
            EXPECT_FALSE(set.contains(id));
        for (const FileId& id : c.inserted)
            EXPECT_TRUE(set.insert(id)) << id.device << ":" << id.inode;
        for (const FileId& id : c.inserted) {
            EXPECT_TRUE(set.contains(id)) << id.device << ":" << id.inode;
            EXPECT_FALSE(set.insert(id)) << id.device << ":" << id.inode;
        }
        for (const FileId& id : c.absent)
            EXPECT_FALSE(set.contains(id)) << id.device << ":" << id.inode;
        EXPECT_EQ(set.size(), c.inserted.size());
    }
}

} // namespace
} // namespace namfex
