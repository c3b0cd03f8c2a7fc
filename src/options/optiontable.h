#pragma once

// The option table: every option of the program in one place. Each entry is one group of the
// options dialog (one frame): its caption, where it is stored and its default, and for a
// choice group its flags with their namfex-list switches and radio-button captions. The
// options dialog, namfex-list's switches and the stored options are all read from here.
//
// Entry k is frame k of the options dialog. To add a group:
//   1. for a choice group, give each new flag an `Opt…` index below (the next free ones) and
//      raise OptionCount: the flags are stored as one digit each of the option text, in index
//      order, so existing indexes never move;
//   2. add one ChoiceGroup(...) (or TextOption(...)) entry at the end of OptionTable;
//   3. give its buttons and frame their place in the options dialog's layout; describe its
//      switches in namfex-list's usage and help texts; a text option also needs its member in
//      OptionSet, read in ReadStoredOptions.
// The list-shape options (SwitchOption, ValueOption, RepeatedOption) follow the groups of the
// dialog: each is stored under a key of its own and read into a ListShape (ReadListShape in
// collect/listshape.h, which checks the values); a new one needs its member there.
// namfex-list accepts the switches and the dialog takes the captions from the table itself.
// The option table test checks the whole table: every flag in exactly one group, each default
// one of its group's flags, every switch and caption unique; the namfex-list test checks that
// each switch is in the help and acts like its option text.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

namespace namfex {

// The option flags, indexed like the option buttons of the options dialog and the digits of
// the option text.
enum OptionFlag : int {
    OptNoSort = 0,
    OptSortAlpha = 1,
    OptFullPath = 2,
    OptNoPath = 3,
    OptDirNames = 4,
    OptFileNames = 5,
    OptAllNames = 6,
    OptCaseKeep = 7,
    OptUpperCase = 8,
    OptLowerCase = 9,
    OptOnTopYes = 10,
    OptOnTopNo = 11,
    OptScanSubdirs = 12,
    OptIgnoreSubdirs = 13,
};

inline constexpr int OptionCount = 14;

// The stored keys of the options: the option text (one digit per flag) and the mask.
inline constexpr std::string_view OptionTextKey = "Options";
inline constexpr std::string_view MaskKey = "Mask";

// One flag of a choice group.
struct OptionChoice
{
    OptionFlag flag{};
    std::string_view listSwitch; // the namfex-list switch that selects it, e.g. "--sort"
    std::string_view caption;    // its radio button's caption, UTF-8, "&" before the access key
};

// One group of the options dialog, with its frame caption (UTF-8).
struct OptionGroup
{
    // Choice and Text are frames of the options dialog; Switch (on or off), Value (one text)
    // and Repeated (any number of texts) shape the list.
    enum Kind { Choice, Text, Switch, Value, Repeated };
    static constexpr std::size_t MaxChoices = 3;

    Kind kind = Choice;
    std::string_view caption;
    std::string_view settingsKey;
    // Choice: one flag of the group is set; the choices in the order of namfex-list's help.
    OptionFlag defaultFlag{};
    std::array<OptionChoice, MaxChoices> choiceSlots{};
    std::size_t choiceCount = 0;
    // Text, Value, Repeated: the namfex-list switch followed by the value, and the value when
    // none is stored (a Repeated option has none). Switch: the switch that turns it on; its
    // default is off ("0"), on is stored as "1".
    std::string_view textSwitch;
    std::string_view defaultText;
    std::string_view shortSwitch; // another spelling of the switch ("-0"), or empty

    constexpr std::span<const OptionChoice> choices() const { return {choiceSlots.data(), choiceCount}; }
};

// A group of which one flag is set, stored as digits of the option text. More choices than
// MaxChoices do not compile.
constexpr OptionGroup ChoiceGroup(std::string_view caption, OptionFlag defaultFlag,
                                  std::initializer_list<OptionChoice> choices)
{
    OptionGroup group;
    group.caption = caption;
    group.settingsKey = OptionTextKey;
    group.defaultFlag = defaultFlag;
    if (choices.size() > OptionGroup::MaxChoices)
        throw "a choice group holds at most OptionGroup::MaxChoices flags";
    for (const OptionChoice& choice : choices)
        group.choiceSlots[group.choiceCount++] = choice;
    return group;
}

// A text typed into the options dialog, stored under its own key as typed.
constexpr OptionGroup TextOption(std::string_view caption, std::string_view settingsKey, std::string_view textSwitch,
                                 std::string_view defaultText)
{
    OptionGroup group;
    group.kind = OptionGroup::Text;
    group.caption = caption;
    group.settingsKey = settingsKey;
    group.textSwitch = textSwitch;
    group.defaultText = defaultText;
    return group;
}

// A list-shape option that is on or off, off by default.
constexpr OptionGroup SwitchOption(std::string_view caption, std::string_view settingsKey, std::string_view listSwitch,
                                   std::string_view shortSwitch = {})
{
    OptionGroup group = TextOption(caption, settingsKey, listSwitch, "0");
    group.kind = OptionGroup::Switch;
    group.shortSwitch = shortSwitch;
    return group;
}

// A list-shape option with one text value.
constexpr OptionGroup ValueOption(std::string_view caption, std::string_view settingsKey, std::string_view listSwitch,
                                  std::string_view defaultText)
{
    OptionGroup group = TextOption(caption, settingsKey, listSwitch, defaultText);
    group.kind = OptionGroup::Value;
    return group;
}

// A list-shape option given any number of times, none by default; stored as its values, one
// per line.
constexpr OptionGroup RepeatedOption(std::string_view caption, std::string_view settingsKey,
                                     std::string_view listSwitch)
{
    OptionGroup group = TextOption(caption, settingsKey, listSwitch, "");
    group.kind = OptionGroup::Repeated;
    return group;
}

// The stored keys of the list-shape options.
namespace ShapeKey {
inline constexpr std::string_view Relative = "ListRelative";
inline constexpr std::string_view Uri = "ListUri";
inline constexpr std::string_view NoExtension = "ListNoExtension";
inline constexpr std::string_view Natural = "ListNatural";
inline constexpr std::string_view DirsFirst = "ListDirsFirst";
inline constexpr std::string_view Exclude = "ListExclude";
inline constexpr std::string_view Include = "ListInclude";
inline constexpr std::string_view MaxDepth = "ListMaxDepth";
inline constexpr std::string_view Hidden = "ListHidden";
inline constexpr std::string_view Columns = "ListColumns";
inline constexpr std::string_view Tree = "ListTree";
inline constexpr std::string_view LineFeed = "ListLineFeed";
inline constexpr std::string_view Null = "ListNull";
inline constexpr std::string_view Separator = "ListSeparator";
inline constexpr std::string_view Quote = "ListQuote";
} // namespace ShapeKey

inline constexpr std::array OptionTable = {
    ChoiceGroup("Sortierung der Verzeichnis- und Dateinamen", OptSortAlpha,
                {{OptSortAlpha, "--sort", "&Alphabethisch ordnen"}, {OptNoSort, "--no-sort", "&Keine Sortierung"}}),
    ChoiceGroup("Aufbau der Verzeichnis- und Dateiliste", OptNoPath,
                {{OptFullPath, "--full-path", "Mit komplettem &Pfad"}, {OptNoPath, "--no-path", "&Ohne Pfadangaben"}}),
    ChoiceGroup("Welche Namenstypen sollen übernommen werden?", OptFileNames,
                {{OptFileNames, "--files", "&Dateinamen"},
                 {OptDirNames, "--dirs", "&Verzeichnisnamen"},
                 {OptAllNames, "--all", "Datei- &und Verzeichnisnamen"}}),
    ChoiceGroup("Schreibweise der Verzeichnis- und Dateinamen", OptCaseKeep,
                {{OptCaseKeep, "--keep-case", "&Nicht ändern"},
                 {OptUpperCase, "--upper", "&Alle Namen in Großbuchstaben wandeln"},
                 {OptLowerCase, "--lower", "&Alle Namen in Kleinbuchstaben wandeln"}}),
    // No switch: namfex-list has no window to keep on top.
    ChoiceGroup("Namfex-Fenster immer sichtbar halten", OptOnTopNo,
                {{OptOnTopYes, "", "&Ja"}, {OptOnTopNo, "", "&Nein"}}),
    ChoiceGroup("Wie sollen Unterverzeichnisse verarbeitet werden?", OptScanSubdirs,
                {{OptScanSubdirs, "--recurse", "Den Inhalt von Unterver&zeichnisse ermitteln"},
                 {OptIgnoreSubdirs, "--no-recurse", "&Ignorieren"}}),
    // Looked for, case ignored, in the name of a directly dropped file; empty lets every file pass.
    TextOption("Welche Dateinamen sollen berücksichtigt werden?", MaskKey, "--mask", ""),
    // The shape of the list; each default leaves the list as the groups above make it.
    SwitchOption("Pfade relativ zum Ordner des gezogenen Elements", ShapeKey::Relative, "--relative"),
    SwitchOption("Namen als file://-Adressen", ShapeKey::Uri, "--uri"),
    SwitchOption("Dateinamen ohne Erweiterung", ShapeKey::NoExtension, "--no-extension"),
    SwitchOption("Zahlen in Namen nach ihrem Wert ordnen", ShapeKey::Natural, "--natural"),
    SwitchOption("Verzeichnisse vor Dateien", ShapeKey::DirsFirst, "--dirs-first"),
    RepeatedOption("Auslassen (Muster)", ShapeKey::Exclude, "--exclude"),
    RepeatedOption("Nur Dateien (Muster)", ShapeKey::Include, "--include"),
    ValueOption("Höchste Tiefe (leer: unbegrenzt)", ShapeKey::MaxDepth, "--max-depth", ""),
    SwitchOption("Namen mit Punkt am Anfang aufnehmen", ShapeKey::Hidden, "--hidden"),
    ValueOption("Spalten (size, modified)", ShapeKey::Columns, "--columns", ""),
    SwitchOption("Als Baum", ShapeKey::Tree, "--tree"),
    SwitchOption("Zeilenende LF", ShapeKey::LineFeed, "--lf"),
    SwitchOption("NUL nach jedem Namen", ShapeKey::Null, "--null", "-0"),
    ValueOption("Trennzeichen (alles auf einer Zeile)", ShapeKey::Separator, "--separator", ""),
    SwitchOption("Namen in Anführungszeichen", ShapeKey::Quote, "--quote"),
};

inline constexpr int OptionGroupCount = static_cast<int>(OptionTable.size());

// The index in OptionTable of the group that holds `flag`, or -1.
constexpr int GroupOfFlag(int flag)
{
    for (int group = 0; group < OptionGroupCount; ++group)
        for (const OptionChoice& choice : OptionTable[group].choices())
            if (choice.flag == flag)
                return group;
    return -1;
}

// The choice that namfex-list switch `name` selects, or nullptr.
constexpr const OptionChoice* ChoiceOfSwitch(std::string_view name)
{
    if (name.empty())
        return nullptr;
    for (const OptionGroup& group : OptionTable)
        for (const OptionChoice& choice : group.choices())
            if (choice.listSwitch == name)
                return &choice;
    return nullptr;
}

// The list-shape option or text option that namfex-list switch `name` (either spelling) sets, or nullptr.
constexpr const OptionGroup* OptionOfSwitch(std::string_view name)
{
    if (name.empty())
        return nullptr;
    for (const OptionGroup& group : OptionTable)
        if (group.kind != OptionGroup::Choice && (group.textSwitch == name || group.shortSwitch == name))
            return &group;
    return nullptr;
}

// The list-shape option or text option stored under `key`, or nullptr.
constexpr const OptionGroup* OptionOfKey(std::string_view key)
{
    for (const OptionGroup& group : OptionTable)
        if (group.kind != OptionGroup::Choice && group.settingsKey == key)
            return &group;
    return nullptr;
}

// The index in OptionTable of the text option stored under `key`, or -1.
constexpr int TextOptionIndex(std::string_view key)
{
    for (int group = 0; group < OptionGroupCount; ++group)
        if (OptionTable[group].kind == OptionGroup::Text && OptionTable[group].settingsKey == key)
            return group;
    return -1;
}

// The mask's entry (and frame) in the options dialog.
inline constexpr int MaskOption = TextOptionIndex(MaskKey);
static_assert(MaskOption >= 0, "the mask is stored under its own key");

namespace detail {
struct OptionTextBuffer
{
    char text[OptionCount + 1]{};
};

// "1" at each group's default flag, "0" everywhere else.
constexpr OptionTextBuffer BuildDefaultOptionText()
{
    OptionTextBuffer buffer;
    for (int i = 0; i < OptionCount; ++i)
        buffer.text[i] = '0';
    for (const OptionGroup& group : OptionTable)
        if (group.kind == OptionGroup::Choice)
            buffer.text[group.defaultFlag] = '1';
    return buffer;
}

inline constexpr OptionTextBuffer DefaultOptionTextBuffer = BuildDefaultOptionText();
} // namespace detail

// The option text of the defaults: "01010101000110" (sorted, without path, file names only,
// case unchanged, not on top, sub-directories walked).
inline constexpr const char (&DefaultOptionText)[OptionCount + 1] = detail::DefaultOptionTextBuffer.text;

} // namespace namfex
