#pragma once

#include "options/optionset.h"

#include <QString>

namespace namfex::test {

// The options an option text stands for, as stored in the settings: one digit per choice.
inline OptionSet OptionsFrom(const char* optionText)
{
    OptionSet options;
    options.flags = ParseOptionText(QString::fromLatin1(optionText));
    return options;
}

} // namespace namfex::test
