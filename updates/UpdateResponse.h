#pragma once

#include "updates/UpdateInfo.h"

namespace tessan::updates
{
    /** The answer body as the endpoint's JSON, read into an UpdateInfo that
        starts from the given product code and version. Anything that is not a
        JSON object, anything nested deeper than maxJsonNesting, and a version
        that is not a version (see isVersionText) leave the rest of the result
        empty. */
    UpdateInfo parseUpdateResponse (const juce::String& body,
                                    const juce::String& productCode,
                                    const juce::String& currentVersion);

    /** The deepest bracket nesting an answer may have. JUCE's JSON parser
        recurses once per bracket on the worker's stack, so a hostile answer of
        many thousand brackets must be refused before it is parsed. */
    constexpr int maxJsonNesting = 16;

    /** True when JUCE's JSON parser reads the text without an error and never
        has more than maxDepth brackets open at once.

        This walks the text without recursion exactly as that parser does, with
        the same character functions: strings in double or single quotes with
        any escape, keys in double quotes, numbers, true, false, null, trailing
        commas, and anything after the outermost bracket ignored. So no quote
        style, escape or other spelling can hide a bracket from the count. It
        refuses a little more than the parser: text that is not well-formed
        UTF-8, a minus sign not followed by a digit, an integer of more than 18
        digits, an exponent of more than 9 and an empty key, which the parser
        reads past the end of the text, overflows on, or asserts on. */
    bool isShallowJson (const juce::String& text, int maxDepth);

    /** The longest version the notice will show. */
    constexpr int maxVersionLength = 64;

    /** True for a version as the notice shows and compares it: 1 to
        maxVersionLength ASCII letters, digits, '.', '-', '+' and '_'
        ("1.2.0", "2.0b", "1.2.0-beta.1+7"). */
    bool isVersionText (const juce::String& text);

    /** The platform as the endpoint names it: the query's "platform" value and
        the member of "download" that holds this platform's address. */
    const char* platformName();

    /** The member naming the latest version for this platform only, tried
        when "latest" is empty. */
    const char* platformVersionMember();
} // namespace tessan::updates
