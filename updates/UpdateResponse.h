#pragma once

#include "updates/UpdateInfo.h"

namespace tessan::updates
{
    /** The answer body as the endpoint's JSON, read into an UpdateInfo that
        starts from the given product code and version. Anything that is not a
        JSON object, and anything nested deeper than maxJsonNesting, leaves the
        rest of the result empty. */
    UpdateInfo parseUpdateResponse (const juce::String& body,
                                    const juce::String& productCode,
                                    const juce::String& currentVersion);

    /** The deepest bracket nesting an answer may have. JUCE's JSON parser
        recurses once per bracket on the worker's stack, so a hostile answer of
        many thousand brackets must be refused before it is parsed. */
    constexpr int maxJsonNesting = 16;

    /** True when the text opens more than maxDepth brackets at once, counted
        outside JSON strings. */
    bool exceedsJsonNesting (const juce::String& text, int maxDepth);

    /** The platform as the endpoint names it: the query's "platform" value and
        the member of "download" that holds this platform's address. */
    const char* platformName();

    /** The member naming the latest version for this platform only, tried
        when "latest" is empty. */
    const char* platformVersionMember();
} // namespace tessan::updates
