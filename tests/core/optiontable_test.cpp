/*
 * Checks the program's OptionTable for consistency. TableFaults walks it and returns one line of
 * text per broken rule. The unchanged table must give none, and parameterized cases copy it, break
 * one entry and expect the matching line. Further tests check that the default option text sets
 * exactly each choice group's default flag, and that ChoiceOfSwitch and SelectOption set a
 * switch's flag while clearing only its group. The shape options must be found by their switches,
 * and their defaults must read as the default list shape.
 */
#include "collect/listshape.h"
#include "options/optionset.h"
#include "options/optiontable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace namfex;

namespace {

// What is wrong with an option table, one line per mistake; empty for a sound table.
std::vector<std::string> TableFaults(std::span<const OptionGroup> table)
{
    std::vector<std::string> faults;
    // Counts how many choice groups list each flag; at the end every flag from 0 to OptionCount-1
    // must count exactly 1.
    std::map<int, int> groupsOfFlag;
    // One set holds every long and short switch of all groups, so a clash between any two, even a
    // choice switch and a text switch, is reported as "twice".
    std::set<std::string_view> switches;
    std::set<std::string_view> textKeys;
    // An empty name means a choice without a switch and is skipped. A bare "--" fails the length
    // check.
    const auto noteSwitch = [&](std::string_view name) {
        if (name.empty())
            return;
        if (!name.starts_with("--") || name.size() < 3)
            faults.push_back("switch " + std::string(name) + " does not start with --");
        if (!switches.insert(name).second)
            faults.push_back("switch " + std::string(name) + " twice");
    };

    for (std::size_t g = 0; g < table.size(); ++g) {
        const OptionGroup& group = table[g];
        const std::string where = "group " + std::to_string(g) + ": ";
        if (group.caption.empty())
            faults.push_back(where + "no caption");
        // Groups that are not Choice hold text. They need no flags, a settings key of their own, a
        // long switch and at most a one-letter short switch, and a Switch must default to "0". The
        // continue skips the choice checks below.
        if (group.kind != OptionGroup::Choice) {
            if (!group.choices().empty())
                faults.push_back(where + "a text option with flags");
            // An empty key, the shared OptionTextKey, or a key another text group already took all
            // give the same line, which ends with the key.
            if (group.settingsKey.empty() || group.settingsKey == OptionTextKey ||
                !textKeys.insert(group.settingsKey).second)
                faults.push_back(where + "text stored under a key of its own? " + std::string(group.settingsKey));
            if (group.textSwitch.empty())
                faults.push_back(where + "no switch");
            noteSwitch(group.textSwitch);
            // Short switches go into the same set as long ones, so "-0" used by two groups is
            // reported at the second.
            if (!group.shortSwitch.empty() && (group.shortSwitch.size() != 2 || group.shortSwitch[0] != '-' ||
                                               !switches.insert(group.shortSwitch).second))
                faults.push_back(where + "short switch " + std::string(group.shortSwitch) + " not one letter or twice");
            if (group.kind == OptionGroup::Switch && group.defaultText != "0")
                faults.push_back(where + "a switch not off by default");
            continue;
        }
        // Choice groups keep their flags inside the one option text under OptionTextKey.
        if (group.settingsKey != OptionTextKey)
            faults.push_back(where + "flags stored outside the option text");
        if (group.choices().size() < 2)
            faults.push_back(where + "fewer than two flags");
        std::set<std::string_view> captions;
        bool defaultIsOwn = false;
        for (const OptionChoice& choice : group.choices()) {
            // A flag out of range is still counted, but the final loop only looks at 0 to
            // OptionCount-1, so it is reported here alone.
            if (choice.flag < 0 || choice.flag >= OptionCount)
                faults.push_back(where + "flag " + std::to_string(choice.flag) + " out of range");
            ++groupsOfFlag[choice.flag];
            defaultIsOwn = defaultIsOwn || choice.flag == group.defaultFlag;
            // Captions must be unique only within their group.
            if (choice.caption.empty() || !captions.insert(choice.caption).second)
                faults.push_back(where + "caption \"" + std::string(choice.caption) + "\" empty or twice");
            noteSwitch(choice.listSwitch);
        }
        if (!defaultIsOwn)
            faults.push_back(where + "default " + std::to_string(group.defaultFlag) + " not one of its flags");
    }
    // operator[] gives 0 for a flag no group listed, so such a flag is reported "in 0 groups".
    for (int flag = 0; flag < OptionCount; ++flag)
        if (groupsOfFlag[flag] != 1)
            faults.push_back("flag " + std::to_string(flag) + " in " + std::to_string(groupsOfFlag[flag]) + " groups");
    return faults;
}

TEST(OptionTableTest, TheTableIsSound)
{
    // Comparing against an empty vector prints every fault if the table is not sound.
    EXPECT_EQ(TableFaults(OptionTable), std::vector<std::string>());
}

// The table the program has, with one mistake made in it.
struct BrokenTable
{
    const char* name;
    // Changes the copied table in place; fault is the exact line that must be among those
    // TableFaults returns.
    void (*spoil)(std::vector<OptionGroup>& table);
    const char* fault;
};

void PrintTo(const BrokenTable& c, std::ostream* os)
{
    *os << c.name;
}

class OptionTableFaultTest : public testing::TestWithParam<BrokenTable>
{
};

TEST_P(OptionTableFaultTest, IsFound)
{
    // The change is made to a copy, so OptionTable stays intact for other tests. Other faults may
    // appear too; only the named one must be present.
    std::vector<OptionGroup> table(OptionTable.begin(), OptionTable.end());
    GetParam().spoil(table);
    const std::vector<std::string> faults = TableFaults(table);
    // On failure, prints all the faults that were found.
    EXPECT_NE(std::find(faults.begin(), faults.end(), GetParam().fault), faults.end())
        << testing::PrintToString(faults);
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, OptionTableFaultTest,
    testing::Values(
        BrokenTable{"FlagInTwoGroups",
                    [](auto& t) {
                        // Group 0 now also lists OptNoPath, which another group already lists, so
                        // that flag counts twice.
                        t[0] = ChoiceGroup("Sortierung", OptSortAlpha,
                                           {{OptSortAlpha, "--sort", "&A"}, {OptNoPath, "--no-sort", "&K"}});
                    },
                    "flag 3 in 2 groups"},
        BrokenTable{"FlagInNoGroup",
                    [](auto& t) {
                        // The replacement group no longer lists a flag the original did, so that
                        // flag is left in no group.
                        t[2] = ChoiceGroup("Namenstypen", OptFileNames,
                                           {{OptFileNames, "--files", "&Dateinamen"}, {OptDirNames, "--dirs", "&V"}});
                    },
                    "flag 6 in 0 groups"},
        BrokenTable{"FlagPastTheText",
                    [](auto& t) {
                        // OptionCount is one past the last flag, and the first flag out of range.
                        t[4] = ChoiceGroup("Oben", OptOnTopNo,
                                           {{OptOnTopYes, "", "&Ja"},
                                            {OptOnTopNo, "", "&Nein"},
                                            {static_cast<OptionFlag>(OptionCount), "", "&Vielleicht"}});
                    },
                    "group 4: flag 14 out of range"},
        BrokenTable{"DefaultOfAnotherGroup", [](auto& t) { t[1].defaultFlag = OptSortAlpha; },
                    "group 1: default 1 not one of its flags"},
        BrokenTable{"SwitchTwice", [](auto& t) { t[5].choiceSlots[1].listSwitch = "--sort"; }, "switch --sort twice"},
        BrokenTable{"SwitchClashesWithTheMask", [](auto& t) { t[3].choiceSlots[0].listSwitch = "--mask"; },
                    "switch --mask twice"},
        BrokenTable{"SwitchWithoutDashes", [](auto& t) { t[1].choiceSlots[0].listSwitch = "full-path"; },
                    "switch full-path does not start with --"},
        BrokenTable{"CaptionTwiceInAGroup", [](auto& t) { t[3].choiceSlots[0].caption = t[3].choiceSlots[2].caption; },
                    "group 3: caption \"&Alle Namen in Kleinbuchstaben wandeln\" empty or twice"},
        BrokenTable{"FlagsStoredElsewhere", [](auto& t) { t[0].settingsKey = "Sort"; },
                    "group 0: flags stored outside the option text"},
        BrokenTable{"MaskInTheOptionText", [](auto& t) { t[MaskOption].settingsKey = OptionTextKey; },
                    "group 6: text stored under a key of its own? Options"},
        BrokenTable{"ShapeSwitchClashesWithAChoice", [](auto& t) { t[7].textSwitch = "--sort"; },
                    "switch --sort twice"},
        BrokenTable{"ShapeKeyTwice", [](auto& t) { t[8].settingsKey = t[7].settingsKey; },
                    "group 8: text stored under a key of its own? ListRelative"},
        BrokenTable{"ShapeOptionWithoutSwitch", [](auto& t) { t[9].textSwitch = ""; }, "group 9: no switch"},
        BrokenTable{"SwitchOnByDefault", [](auto& t) { t[10].defaultText = "1"; },
                    "group 10: a switch not off by default"},
        BrokenTable{"ShortSwitchTwice",
                    [](auto& t) {
                        // The first "-0" is accepted at group 7; the second is reported at group
                        // 8.
                        t[7].shortSwitch = "-0";
                        t[8].shortSwitch = "-0";
                    },
                    "group 8: short switch -0 not one letter or twice"}),
    [](const testing::TestParamInfo<BrokenTable>& info) { return info.param.name; });

TEST(OptionTableTest, DefaultsGiveTheDefaultOptionText)
{
    // The text earlier versions stored: its meaning must not change.
    EXPECT_STREQ(DefaultOptionText, "01010101000110");
    // For each group, a choice's flag must be 1 in the parsed default text exactly when it is the
    // group's defaultFlag. Text groups list no choices and add no checks.
    const OptionFlags defaults = ParseOptionText(QString::fromLatin1(DefaultOptionText));
    for (int g = 0; g < OptionGroupCount; ++g) {
        SCOPED_TRACE(g);
        const OptionGroup& group = OptionTable[g];
        for (const OptionChoice& choice : group.choices())
            EXPECT_EQ(defaults[choice.flag], choice.flag == group.defaultFlag ? 1 : 0) << choice.flag;
    }
    EXPECT_TRUE(OptionTable[MaskOption].defaultText.empty()) << "every file passes until a mask is typed";
    EXPECT_EQ(OptionSet().mask, QString());
}

TEST(OptionTableTest, EverySwitchSelectsItsFlagAndClearsOnlyItsGroup)
{
    // The counter, checked to be above zero at the end, keeps the test from passing on a table
    // without switches.
    int switches = 0;
    for (const OptionGroup& group : OptionTable) {
        for (const OptionChoice& choice : group.choices()) {
            if (choice.listSwitch.empty())
                continue;
            SCOPED_TRACE(std::string(choice.listSwitch));
            ++switches;
            const OptionChoice* found = ChoiceOfSwitch(choice.listSwitch);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->flag, choice.flag);
            // Starting from all 0 and from all 1 shows that SelectOption changes only the flags of
            // the chosen flag's group.
            for (const std::int16_t start : {0, 1}) {
                OptionFlags flags;
                flags.fill(start);
                SelectOption(flags, found->flag);
                for (int flag = 0; flag < OptionCount; ++flag) {
                    // The chosen flag becomes 1, the others of its group 0, and flags of other
                    // groups keep the starting value.
                    const int expected = flag == choice.flag                             ? 1
                                         : GroupOfFlag(flag) == GroupOfFlag(choice.flag) ? 0
                                                                                         : start;
                    EXPECT_EQ(flags[flag], expected) << "flag " << flag << ", all " << start << " before";
                }
            }
        }
    }
    EXPECT_GT(switches, 0);
    // Not found: the empty name, "--mask" (a text option's switch, not a choice's) and "--Sort"
    // (case is not folded). A flag past the table has group -1.
    EXPECT_EQ(ChoiceOfSwitch(""), nullptr);
    EXPECT_EQ(ChoiceOfSwitch("--mask"), nullptr);
    EXPECT_EQ(ChoiceOfSwitch("--Sort"), nullptr);
    EXPECT_EQ(GroupOfFlag(OptionCount), -1);
}

// Each list-shape option is found by its switch (and its short one), and its default reads as
// the default shape: the list stays what the option set makes it.
TEST(OptionTableTest, ShapeOptionsAreFoundByTheirSwitchesAndDefaultToTheDefaultShape)
{
    // Gathers settings key and default text pairs, as read from stored settings, for every shape
    // option that has a single value.
    ShapeValues defaults;
    int shapeOptions = 0;
    for (const OptionGroup& group : OptionTable) {
        // The remaining kinds (Switch, Repeated and any others) are the list-shape options.
        if (group.kind == OptionGroup::Choice || group.kind == OptionGroup::Text)
            continue;
        SCOPED_TRACE(std::string(group.textSwitch));
        ++shapeOptions;
        EXPECT_EQ(OptionOfSwitch(group.textSwitch), &group);
        if (!group.shortSwitch.empty()) {
            EXPECT_EQ(OptionOfSwitch(group.shortSwitch), &group);
        }
        // Repeated options are found by switch but contribute no default value.
        if (group.kind != OptionGroup::Repeated)
            defaults.emplace_back(group.settingsKey, OptionTableText(group.defaultText));
    }
    EXPECT_EQ(shapeOptions, 15);
    QString error;
    // ReadListShape reports why it failed through error, which the assertion prints.
    const std::optional<ListShape> shape = ReadListShape(defaults, error);
    ASSERT_TRUE(shape) << error.toStdString();
    EXPECT_TRUE(shape->isDefault());
    // OptionOfSwitch finds only shape options: a choice switch such as "--sort", the empty name
    // and an unused short switch give nullptr.
    EXPECT_EQ(OptionOfSwitch("--sort"), nullptr);
    EXPECT_EQ(OptionOfSwitch(""), nullptr);
    EXPECT_EQ(OptionOfSwitch("-1"), nullptr);
}

} // namespace
