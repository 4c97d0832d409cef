#include "updates/WebAddress.h"

#include <string_view>

namespace tessan::updates
{
    namespace
    {
        const juce::String securePrefix { "https://" };

        bool isHexDigit (juce::juce_wchar c)
        {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        }

        /** The characters an address may hold as they are: letters, digits and
            the unreserved and reserved marks of the URI syntax. Everything
            else (blanks, controls, quotes, angle brackets, braces, backslash,
            caret, grave accent, vertical bar, anything beyond ASCII) must come
            percent-encoded. */
        bool isAddressCharacter (juce::juce_wchar c)
        {
            constexpr std::string_view marks { "-._~:/?#[]@!$&'()*+,;=" };
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || (c < 0x80 && marks.find (static_cast<char> (c)) != std::string_view::npos);
        }

        /** "https://host[:port]" of an address that passed isSecureWebAddress. */
        juce::String originOf (const juce::String& address)
        {
            const auto rest = address.substring (securePrefix.length());
            const auto hostEnd = rest.indexOfAnyOf ("/?#");
            return address.substring (0, securePrefix.length() + (hostEnd < 0 ? rest.length() : hostEnd));
        }
    } // namespace

    bool isSecureWebAddress (const juce::String& address)
    {
        if (! address.startsWithIgnoreCase (securePrefix))
            return false;

        for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        {
            if (*p == '%')
            {
                // Exactly two hex digits follow; the loop's step passes the second.
                if (! isHexDigit (p[1]) || ! isHexDigit (p[2]))
                    return false;

                p += 2;
            }
            else if (! isAddressCharacter (*p))
            {
                return false;
            }
        }

        // A host must follow the scheme: "https:///path" and "https://?x" name none.
        const auto rest = address.substring (securePrefix.length());
        const auto hostEnd = rest.indexOfAnyOf ("/?#");
        const auto authority = hostEnd < 0 ? rest : rest.substring (0, hostEnd);
        const auto host = authority.fromLastOccurrenceOf ("@", false, false);
        return host.isNotEmpty() && ! host.startsWithChar (':');
    }

    juce::String redirectTarget (const juce::String& current, const juce::String& location)
    {
        const auto target = location.trim();

        if (isSecureWebAddress (target))
            return target;

        // A path on the same origin stays https only when we are already on it;
        // "//host/..." would borrow the scheme of the current address and is
        // taken as a different host, not as a path.
        if (target.startsWithChar ('/') && ! target.startsWith ("//") && isSecureWebAddress (current))
        {
            const auto joined = originOf (current) + target;

            if (isSecureWebAddress (joined))
                return joined;
        }

        return {};
    }
} // namespace tessan::updates

namespace tessan::updates
{
    int followRedirects (const juce::String& address, int maxRedirects, const std::function<RedirectHop (const juce::String&)>& request)
    {
        auto current = address;

        for (int followed = 0;; ++followed)
        {
            const auto answer = request (current);
            const auto s = answer.status;
            const bool isRedirect = s == 301 || s == 302 || s == 303 || s == 307 || s == 308;

            if (! isRedirect)
                return s;

            if (followed >= maxRedirects)
                return 0;

            current = redirectTarget (current, answer.location);

            if (current.isEmpty())
                return 0;
        }
    }
} // namespace tessan::updates
