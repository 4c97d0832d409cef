#include "updates/UpdateResponse.h"

#include <optional>
#include <string>

namespace tessan::updates
{
    const char* platformName()
    {
#if JUCE_WINDOWS
        return "win";
#elif JUCE_MAC
        return "mac";
#else
        return "linux";
#endif
    }

    const char* platformVersionMember()
    {
#if JUCE_WINDOWS
        return "winVersion";
#elif JUCE_MAC
        return "macVersion";
#else
        return "linuxVersion";
#endif
    }

    namespace
    {
        using TextPointer = juce::String::CharPointerType;

        // The parser gathers an integer's digits in 64 bits before it looks
        // at what follows them, and a decimal's exponent in 32 bits; 18 and 9
        // digits always fit.
        constexpr int maxIntegerDigits = 18;
        constexpr int maxExponentDigits = 9;

        bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

        /** Steps over a string whose opening quote was read, as the parser
            does: a backslash escapes any one character, \u takes exactly four
            hex digits, and the text may not end or hold a zero character.
            `characters` receives how many characters the string holds. */
        bool skipString (TextPointer& p, juce::juce_wchar quote, int& characters)
        {
            characters = 0;

            for (;;)
            {
                // Every read of the end of the text below returns at once, so
                // the pointer is never used past it.
                auto c = p.getAndAdvance();

                if (c == quote)
                    return true;

                if (c == '\\')
                {
                    c = p.getAndAdvance();

                    if (c == 'u')
                    {
                        c = 0;

                        for (int i = 0; i < 4; ++i)
                        {
                            const auto digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());

                            if (digit < 0)
                                return false;

                            c = (c << 4) + static_cast<juce::juce_wchar> (digit);
                        }
                    }
                }

                if (c == 0)
                    return false;

                ++characters;
            }
        }

        /** Steps over a decimal from its first digit to where the framework's
            reader of decimals stops: digits with at most one point among them,
            then an exponent if digits follow its letter and sign. An exponent
            of more than 9 digits (leading zeros aside) is refused: the reader
            gathers it in an int. */
        bool skipDecimal (TextPointer& p)
        {
            while (p.isDigit())
                ++p;

            if (*p == '.')
            {
                ++p;

                while (p.isDigit())
                    ++p;
            }

            if (*p != 'e' && *p != 'E')
                return true;

            auto exponent = p + 1;

            if (*exponent == '-' || *exponent == '+')
                ++exponent;

            if (! exponent.isDigit())
                return true;

            for (int significant = 0; exponent.isDigit(); ++exponent)
                if ((significant > 0 || *exponent != '0') && ++significant > maxExponentDigits)
                    return false;

            p = exponent;
            return true;
        }

        /** Steps over a number starting at its first digit, as the parser does:
            its digits, then either the rest of a decimal, or one of the
            characters that may end a number, which is left unread. */
        bool skipNumber (TextPointer& p)
        {
            const auto start = p;
            int digits = 0;

            for (;;)
            {
                const auto before = p;
                const auto c = p.getAndAdvance();

                if (isDigit (c))
                {
                    if (++digits > maxIntegerDigits)
                        return false;

                    continue;
                }

                if (c == 'e' || c == 'E' || c == '.')
                {
                    p = start;
                    return skipDecimal (p);
                }

                if (juce::CharacterFunctions::isWhitespace (c) || c == ',' || c == '}' || c == ']' || c == 0)
                {
                    p = before;
                    return true;
                }

                return false;
            }
        }

        bool skipWord (TextPointer& p, const char* rest)
        {
            for (; *rest != 0; ++rest, ++p)
                if (*p != static_cast<juce::juce_wchar> (*rest))
                    return false;

            return true;
        }

        /** The text of a version member: a string, or a number as its decimal
            text; a missing member or null is an empty text. An object, an
            array or a boolean is no version at all. */
        std::optional<juce::String> versionMember (const juce::DynamicObject& answer, const char* name)
        {
            const auto& value = answer.getProperty (name);

            if (value.isVoid() || value.isUndefined())
                return juce::String();

            if (value.isString() || value.isInt() || value.isInt64() || value.isDouble())
                return value.toString();

            return std::nullopt;
        }

        /** An address member: only a string is an address. */
        juce::String addressMember (const juce::DynamicObject& answer, const char* name)
        {
            const auto& value = answer.getProperty (name);
            return value.isString() ? value.toString().trim() : juce::String();
        }
    } // namespace

    bool isShallowJson (const juce::String& text, int maxDepth)
    {
        // Malformed UTF-8 can make the framework's pointer step over the end
        // of the text while it skips white space.
        const auto bytes = text.getNumBytesAsUTF8();

        if (bytes > static_cast<size_t> (std::numeric_limits<int>::max())
            || ! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), static_cast<int> (bytes)))
            return false;

        // The closing bracket of every open container, innermost last.
        std::string open;

        enum class At
        {
            memberStart,  // after '{' or a comma in an object: a key or '}'
            elementStart, // after '[' or a comma in an array: a value or ']'
            value,
            afterValue // a comma or the closing bracket
        };

        At at = At::value;

        const auto openContainer = [&] (juce::juce_wchar bracket)
        {
            if (static_cast<int> (open.size()) >= maxDepth)
                return false;

            open.push_back (bracket == '{' ? '}' : ']');
            at = bracket == '{' ? At::memberStart : At::elementStart;
            return true;
        };

        auto p = text.getCharPointer().findEndOfWhitespace();

        if (*p != '{' && *p != '[')
            return false;

        if (! openContainer (*p))
            return false;

        ++p;

        for (;;)
        {
            bool closed = false;

            switch (at)
            {
                case At::memberStart:
                {
                    p = p.findEndOfWhitespace();
                    const auto c = p.getAndAdvance();

                    if (c == '}')
                    {
                        closed = true;
                        break;
                    }

                    int characters = 0;

                    if (c != '"' || ! skipString (p, '"', characters) || characters == 0)
                        return false;

                    p = p.findEndOfWhitespace();

                    if (p.getAndAdvance() != ':')
                        return false;

                    at = At::value;
                    break;
                }

                case At::elementStart:
                    p = p.findEndOfWhitespace();

                    if (*p == ']')
                    {
                        ++p;
                        closed = true;
                    }
                    else if (p.isEmpty())
                    {
                        return false;
                    }
                    else
                    {
                        at = At::value;
                    }

                    break;

                case At::value:
                {
                    p = p.findEndOfWhitespace();
                    const auto c = *p;

                    if (isDigit (c))
                    {
                        if (! skipNumber (p))
                            return false;

                        at = At::afterValue;
                        break;
                    }

                    if (c == 0)
                        return false;

                    ++p;

                    if (c == '{' || c == '[')
                    {
                        if (! openContainer (c))
                            return false;

                        break;
                    }

                    int characters = 0;
                    bool read = false;

                    if (c == '"' || c == '\'')
                        read = skipString (p, c, characters);
                    else if (c == '-')
                        read = isDigit (*(p = p.findEndOfWhitespace())) && skipNumber (p);
                    else if (c == 't')
                        read = skipWord (p, "rue");
                    else if (c == 'f')
                        read = skipWord (p, "alse");
                    else if (c == 'n')
                        read = skipWord (p, "ull");

                    if (! read)
                        return false;

                    at = At::afterValue;
                    break;
                }

                case At::afterValue:
                {
                    p = p.findEndOfWhitespace();
                    const auto c = *p;

                    if (c == ',')
                    {
                        ++p;
                        at = open.back() == '}' ? At::memberStart : At::elementStart;
                    }
                    else if (c == static_cast<juce::juce_wchar> (open.back()))
                    {
                        ++p;
                        closed = true;
                    }
                    else
                    {
                        return false;
                    }

                    break;
                }
            }

            if (closed)
            {
                open.pop_back();

                // The parser stops at the outermost closing bracket and
                // ignores whatever follows it.
                if (open.empty())
                    return true;

                at = At::afterValue;
            }
        }
    }

    bool isVersionText (const juce::String& text)
    {
        return text.isNotEmpty() && text.length() <= maxVersionLength
               && text.containsOnly ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-+_");
    }

    UpdateInfo parseUpdateResponse (const juce::String& body,
                                    const juce::String& productCode,
                                    const juce::String& currentVersion)
    {
        UpdateInfo info;
        info.productCode = productCode;
        info.currentVersion = currentVersion;

        if (! isShallowJson (body, maxJsonNesting))
            return info;

        const auto answer = juce::JSON::parse (body);
        const auto* object = answer.getDynamicObject();

        if (! answer.isObject() || object == nullptr)
            return info;

        // A blank "latest" still counts as given: the fallbacks are only for
        // an empty one, and the blank is then trimmed to nothing. A member
        // that is there but is no version ends the search.
        std::optional<juce::String> version;

        for (const auto* name : { "latest", platformVersionMember(), "version" })
        {
            version = versionMember (*object, name);

            if (! version.has_value() || version->isNotEmpty())
                break;
        }

        if (! version.has_value() || ! isVersionText (version->trim()))
            return info;

        info.latestVersion = version->trim();
        info.pageUrl = addressMember (*object, "page");

        if (const auto* downloads = object->getProperty ("download").getDynamicObject())
            info.downloadUrl = addressMember (*downloads, platformName());

        return info;
    }
} // namespace tessan::updates
