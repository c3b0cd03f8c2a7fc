/*
 * Turns list-shape values stored under settings keys into a ListShape, checking each value as it
 * is read and then the pairs of options that exclude each other. Values are read in the order
 * given: a later switch or depth overrides an earlier one, Columns replaces the previous column
 * list, and each Exclude or Include value adds a pattern. Errors are German messages that name
 * options by their text switch.
 */
#include "collect/listshape.h"

#include "collect/dropmessages.h"
#include "options/optiontable.h"

#include <QStringList>

namespace namfex {
namespace {

std::string_view switchOf(std::string_view key)
{
    // A key with no option in the table names itself in messages.
    const OptionGroup* option = OptionOfKey(key);
    return option ? option->textSwitch : key;
}

} // namespace

bool ListShape::isDefault() const
{
    // Each test matches a member's default in ListShape, so a shape read from no values counts as
    // default.
    return nameForm == NameForm::Options && !noExtension && !natural && !dirsFirst && !tree && !quote &&
           walk.isDefault() && include.empty() && columns.empty() && lineEnd == "\r\n" && !separated;
}

std::optional<ListShape> ReadListShape(const ShapeValues& values, QString& error)
{
    ListShape shape;
    std::optional<QString> separator;
    bool lineFeed = false, null = false, relative = false, uri = false;
    const auto fail = [&](QString why) -> std::optional<ListShape> {
        error = std::move(why);
        return std::nullopt;
    };
    const auto pattern = [&](std::string_view key, const QString& text, std::vector<GlobPattern>& into) {
        GlobPattern::Fault fault;
        std::optional<GlobPattern> parsed = GlobPattern::parse(text.toStdString(), &fault);
        if (parsed) {
            into.push_back(std::move(*parsed));
            return true;
        }
        // parse sets fault on every failure, telling an empty text from one with an unclosed "[".
        error = fault == GlobPattern::Fault::Empty ? EmptyPatternMessage(switchOf(key)) : UnclosedBracketMessage(text);
        return false;
    };

    for (const auto& [key, value] : values) {
        // Any value other than empty or "0" turns a switch on, for example "1" or "yes".
        const bool on = !value.isEmpty() && value != QLatin1String("0");
        if (key == ShapeKey::Relative) {
            relative = on;
        } else if (key == ShapeKey::Uri) {
            uri = on;
        } else if (key == ShapeKey::NoExtension) {
            shape.noExtension = on;
        } else if (key == ShapeKey::Natural) {
            shape.natural = on;
        } else if (key == ShapeKey::DirsFirst) {
            shape.dirsFirst = on;
        } else if (key == ShapeKey::Hidden) {
            shape.walk.hidden = on;
        } else if (key == ShapeKey::Tree) {
            shape.tree = on;
        } else if (key == ShapeKey::LineFeed) {
            lineFeed = on;
        } else if (key == ShapeKey::Null) {
            null = on;
        } else if (key == ShapeKey::Quote) {
            shape.quote = on;
        } else if (key == ShapeKey::Separator) {
            // Empty (the stored default) is none: names joined without anything are no list.
            separator = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        } else if (key == ShapeKey::Exclude) {
            if (!pattern(key, value, shape.walk.exclude))
                return std::nullopt;
        } else if (key == ShapeKey::Include) {
            if (!pattern(key, value, shape.include))
                return std::nullopt;
        } else if (key == ShapeKey::MaxDepth) {
            // An empty value stands for 0 and is accepted; "0" or "abc" are refused, and "3" gives
            // 3.
            bool number = value.isEmpty();
            const uint depth = number ? 0 : value.toUInt(&number);
            if (!number || (!value.isEmpty() && depth == 0))
                return fail(BadDepthMessage(switchOf(key), value));
            shape.walk.maxDepth = depth;
        } else if (key == ShapeKey::Columns) {
            shape.columns.clear();
            if (value.isEmpty())
                continue;
            // The value is split at every comma with no trimming, so "size, modified" fails on "
            // modified".
            for (const QString& column : value.split(QLatin1Char(','))) {
                if (column == QLatin1String("size"))
                    shape.columns.push_back(ListShape::Column::Size);
                else if (column == QLatin1String("modified"))
                    shape.columns.push_back(ListShape::Column::Modified);
                else
                    return fail(UnknownColumnMessage(column));
            }
        }
    }

    // Options that cannot both hold, each pair named by its switches.
    const std::pair<bool, std::pair<std::string_view, std::string_view>> exclusive[] = {
        {relative && uri, {ShapeKey::Relative, ShapeKey::Uri}},
        {lineFeed && null, {ShapeKey::LineFeed, ShapeKey::Null}},
        {lineFeed && separator, {ShapeKey::LineFeed, ShapeKey::Separator}},
        {null && separator, {ShapeKey::Null, ShapeKey::Separator}},
        {shape.tree && separator, {ShapeKey::Tree, ShapeKey::Separator}},
        {shape.tree && !shape.columns.empty(), {ShapeKey::Tree, ShapeKey::Columns}},
    };
    // The pairs are checked only after all values are read, so their order does not matter; the
    // first pair in the table that holds is reported.
    for (const auto& [both, keys] : exclusive)
        if (both)
            return fail(ExclusiveSwitchesMessage(switchOf(keys.first), switchOf(keys.second)));

    // Relative and Uri cannot both be set here, since that pair was refused above.
    shape.nameForm = relative ? ListShape::NameForm::Relative
                     : uri    ? ListShape::NameForm::Uri
                              : ListShape::NameForm::Options;
    if (lineFeed || null)
        shape.lineEnd.assign(1, lineFeed ? '\n' : '\0');
    if (separator) {
        // The separator's UTF-8 bytes go between names only; the refused pairs above ensure no
        // line-feed or NUL choice is overwritten here.
        shape.lineEnd = separator->toStdString();
        shape.separated = true;
    }
    return shape;
}

} // namespace namfex
