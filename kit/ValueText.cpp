/*
 * Reads typed text as a float in the C locale, refusing anything that the whole text does not
 * spell as one finite number within float range.
 */
#include "kit/ValueText.h"

#include "platform/CLocaleNumbers.h"

#include <cerrno>
#include <cmath>
#include <limits>

namespace loom5::ui
{
    std::optional<float> parseValueText (const juce::String& text, const juce::String& suffix)
    {
        auto t = text.trim();

        if (suffix.isNotEmpty() && t.endsWithIgnoreCase (suffix))
            t = t.dropLastCharacters (suffix.length()).trimEnd();

        if (t.isEmpty())
            return std::nullopt;

        const auto utf8 = t.toStdString();
        const char* const start = utf8.c_str();
        char* end = nullptr;

        // errno is cleared first because strtod sets it only on error, so a stale ERANGE would
        // otherwise refuse a good number.
        errno = 0;
        const auto result = tessan::platform::strtodC (start, &end);

        // *end must be the terminator, so "12abc" is refused. The last test refuses 1e39, which
        // fits a double but not a float.
        if (end == start || *end != '\0' || errno == ERANGE || ! std::isfinite (result)
            || std::abs (result) > static_cast<double> (std::numeric_limits<float>::max()))
            return std::nullopt;

        return static_cast<float> (result);
    }
} // namespace loom5::ui
