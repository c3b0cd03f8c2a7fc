// The option text round trip: any text parses, the built text is fourteen 0/1 characters
// that parse to flags set exactly where the first parse set them.
#include "options/optionset.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const namfex::OptionFlags flags = namfex::ParseOptionText(text);
    const QString built = namfex::BuildOptionText(flags);
    if (built.size() != namfex::OptionCount)
        std::abort();
    const namfex::OptionFlags again = namfex::ParseOptionText(built);
    for (int i = 0; i < namfex::OptionCount; ++i) {
        if (flags[i] < 0 || flags[i] > 9 || (flags[i] != 0) != (again[i] != 0) || again[i] > 1)
            std::abort();
    }
    return 0;
}
