/*
 * Compares two dot-separated version texts one component at a time and returns the sign of the
 * first difference, or 0. Both sides are trimmed and split at dots, and a side with fewer
 * components is padded with "0".
 */
#include "updates/VersionCompare.h"

#include <cstdlib>

namespace tessan::updates
{
    namespace
    {
        bool isDecimalNumber (const juce::String& text)
        {
            return text.isNotEmpty() && text.containsOnly ("0123456789");
        }

        int sign (long long value)
        {
            return value < 0 ? -1 : (value > 0 ? 1 : 0);
        }
    } // namespace

    int compareVersions (const juce::String& a, const juce::String& b)
    {
        // Empty components stay: "1..2" has three, the middle one empty.
        const auto partsA = juce::StringArray::fromTokens (a.trim(), ".", "");
        const auto partsB = juce::StringArray::fromTokens (b.trim(), ".", "");
        const auto count = juce::jmax (partsA.size(), partsB.size());

        for (int i = 0; i < count; ++i)
        {
            const auto x = i < partsA.size() ? partsA[i].trim() : juce::String ("0");
            const auto y = i < partsB.size() ? partsB[i].trim() : juce::String ("0");

            if (isDecimalNumber (x) && isDecimalNumber (y))
            {
                // Digit-only pairs compare as numbers, so "10" is newer than "9", which text order
                // would reverse.
                const auto difference = static_cast<long long> (std::atol (x.toRawUTF8()))
                                        - static_cast<long long> (std::atol (y.toRawUTF8()));

                if (difference != 0)
                    return sign (difference);
            }
            else if (x != y)
            {
                // Any other pair compares as text: "2.0b" against "2.0" meets "0b" and "0", and
                // the longer text with the same start wins, so "2.0b" is newer.
                return sign (x.compare (y));
            }
        }

        return 0;
    }
} // namespace tessan::updates
