#pragma once

#include <juce_core/juce_core.h>

namespace tessan::updates
{
    /** True for an absolute https address with a host, made only of the
        characters an address may hold (letters, digits, the marks
        - . _ ~ : / ? # [ ] @ ! $ & ' ( ) * + , ; = and % followed by two hex
        digits): the only kind of address the update check follows or hands
        to the desktop's opener, itself a script that passes it on. */
    bool isSecureWebAddress (const juce::String& address);

    /** Where a redirect answer from `current` to `location` leads, or an empty
        text when it must not be followed: only an absolute https address, or
        a path on the same https origin, is ever followed. */
    juce::String redirectTarget (const juce::String& current, const juce::String& location);
} // namespace tessan::updates

namespace tessan::updates
{
    /** One request of a chain: the answer's status (0 when there was none)
        and its Location header. */
    struct RedirectHop
    {
        int status = 0;
        juce::String location;
    };

    /** Requests `address` through `request` and follows redirect answers
        (301, 302, 303, 307, 308) to where redirectTarget allows, at most
        maxRedirects times. Returns the status that ended the chain, or 0 when
        a redirect could not be followed. */
    int followRedirects (const juce::String& address, int maxRedirects, const std::function<RedirectHop (const juce::String&)>& request);
} // namespace tessan::updates
