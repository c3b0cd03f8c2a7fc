/*
 * Converts option flags to and from their digit text, one character per flag, and selects one flag
 * while clearing the rest of its group.
 */
#include "options/optionset.h"

namespace namfex {

OptionFlags ParseOptionText(const QString& text)
{
    OptionFlags flags{};
    for (int i = 0; i < OptionCount && i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A digit keeps its value and anything else gives 0; flags past the text's end stay 0.
        flags[i] = (c >= u'0' && c <= u'9') ? static_cast<std::int16_t>(c - u'0') : 0;
    }
    return flags;
}

QString BuildOptionText(const OptionFlags& flags)
{
    QString text;
    text.reserve(OptionCount);
    for (const std::int16_t flag : flags)
        text.append(flag != 0 ? u'1' : u'0');
    return text;
}

void SelectOption(OptionFlags& flags, OptionFlag flag)
{
    const int group = GroupOfFlag(flag);
    if (group < 0)
        return;
    for (const OptionChoice& choice : OptionTable[group].choices())
        flags[choice.flag] = choice.flag == flag ? 1 : 0;
}

} // namespace namfex
