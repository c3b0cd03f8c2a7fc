// First fourteen bytes: the option text; the rest: a full path as UTF-8.
#include "collect/names.h"
#include "collect/resultlist.h"
#include "options/optionset.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < namfex::OptionCount)
        return 0;
    // One list for the whole run, as the window keeps one: its collator is made once.
    static namfex::OptionSet options;
    static namfex::ResultList list(options, "de_DE.UTF-8");
    options.flags = namfex::ParseOptionText(QString::fromLatin1(reinterpret_cast<const char*>(data), 14));
    const std::string entry = namfex::replaceInvalidUtf8({reinterpret_cast<const char*>(data + 14), size - 14});
    list.Empty();
    list.setActiveListIndex(data[1] & 1);
    list.AddToList(entry);
    list.AddToList(entry);
    const std::string text = list.Gather();
    // Two equal entries, each followed by CR LF.
    if (text.size() < 4 || !text.ends_with("\r\n") || text.substr(0, text.size() / 2) != text.substr(text.size() / 2))
        std::abort();
    const std::string line = text.substr(0, text.size() / 2 - 2);
    const bool caseKept = !options.isSet(namfex::OptUpperCase) && !options.isSet(namfex::OptLowerCase);
    if (caseKept && !entry.ends_with(line))
        std::abort();
    if (caseKept && !options.isSet(namfex::OptNoPath) && line != entry)
        std::abort();
    if (!namfex::isValidUtf8(line))
        std::abort();
    return 0;
}
