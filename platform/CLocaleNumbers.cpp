#include "platform/CLocaleNumbers.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace tessan::platform
{
    double strtodC (const char* text, char** end) noexcept
    {
        // Made once and kept for the life of the process.
        static const locale_t cLocale = ::newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));

        if (cLocale == static_cast<locale_t> (nullptr))
            return std::strtod (text, end);

        return ::strtod_l (text, end, cLocale);
    }
} // namespace tessan::platform
