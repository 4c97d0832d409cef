#include "core/StateBlobReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace
{
    /** Walks the XML text the way the framework's recursive parser would walk its
        structure, without recursing, and says whether the text stays within the
        limits. It accepts only the plain forms a saved state uses, so that its
        idea of where an element opens and closes can never fall behind the
        parser's: the parser keeps going after an error, and a tag or an entity
        it reads differently could otherwise hide closing tags from this walk
        while the parser opens ever deeper elements. */
    class StructureWalk
    {
    public:
        explicit StructureWalk (std::string_view textToWalk) : text (textToWalk) {}

        bool staysWithinLimits()
        {
            while (pos < text.size())
            {
                const char c = text[pos];

                if (c == '<')
                {
                    if (! markup())
                        return false;
                }
                else if (c == '&')
                {
                    if (! reference())
                        return false;
                }
                else
                {
                    ++pos;
                }
            }

            return true;
        }

    private:
        std::string_view text;
        std::size_t pos = 0;
        int depth = 0;
        bool anyElement = false;

        static bool isNameChar (char c) noexcept
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == ':' || c == '.';
        }

        static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

        bool startsWith (std::string_view prefix) const noexcept
        {
            return text.substr (pos, prefix.size()) == prefix;
        }

        /** Moves past `opening` and then past the next `terminator`, searching
            only after the opening as the parser does ("<!-->" opens a comment
            and does not close it); false when there is no terminator. */
        bool skipSection (std::string_view opening, std::string_view terminator) noexcept
        {
            const auto found = text.find (terminator, pos + opening.size());
            if (found == std::string_view::npos)
                return false;

            pos = found + terminator.size();
            return true;
        }

        void skipSpaces() noexcept
        {
            while (pos < text.size() && isSpace (text[pos]))
                ++pos;
        }

        bool name() noexcept
        {
            const auto start = pos;
            while (pos < text.size() && isNameChar (text[pos]))
                ++pos;
            return pos > start;
        }

        /** "&amp;" and the other predefined entities, or a numeric reference of
            the length the parser reads. Any other name would send the parser
            looking for the next semicolon, wherever that is. */
        bool reference() noexcept
        {
            for (const std::string_view named : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            {
                if (startsWith (named))
                {
                    pos += named.size();
                    return true;
                }
            }

            if (! startsWith ("&#"))
                return false;

            pos += 2;
            const bool hex = pos < text.size() && (text[pos] == 'x' || text[pos] == 'X');
            if (hex)
                ++pos;

            const auto start = pos;
            const auto isDigit = [hex] (char c)
            {
                return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
            };

            while (pos < text.size() && isDigit (text[pos]))
                ++pos;

            const auto digits = pos - start;
            if (digits == 0 || digits > (hex ? 8u : 12u) || pos >= text.size() || text[pos] != ';')
                return false;

            ++pos;
            return true;
        }

        bool markup()
        {
            if (startsWith ("<!--"))
                return skipSection ("<!--", "-->");

            if (startsWith ("<![CDATA["))
                return skipSection ("<![CDATA[", "]]>");

            // The XML declaration, or another processing instruction before the
            // first element. Inside an element the parser skips one, steps
            // back to read the text after it, and skips it again, for ever.
            if (startsWith ("<?"))
                return ! anyElement && skipSection ("<?", "?>");

            if (startsWith ("</"))
            {
                // The parser ends the innermost element at any closing tag, whatever its name.
                --depth;
                return depth >= 0 && skipSection ("</", ">");
            }

            // A document type declaration could define entities that expand
            // into further elements: no state ever has one.
            if (startsWith ("<!"))
                return false;

            return startTag();
        }

        /** A name, then attributes of the form name="value", then "/>" or ">". */
        bool startTag()
        {
            anyElement = true;
            ++pos;
            if (! name())
                return false;

            for (;;)
            {
                skipSpaces();

                if (startsWith ("/>"))
                {
                    pos += 2;
                    return depth < StateBlobLimits::maxDepth;
                }

                if (startsWith (">"))
                {
                    ++pos;
                    return ++depth <= StateBlobLimits::maxDepth;
                }

                if (! attribute())
                    return false;
            }
        }

        bool attribute()
        {
            if (! name())
                return false;

            skipSpaces();
            if (! startsWith ("="))
                return false;

            ++pos;
            skipSpaces();
            if (! startsWith ("\"") && ! startsWith ("'"))
                return false;

            const char quote = text[pos++];

            while (pos < text.size() && text[pos] != quote)
            {
                if (text[pos] == '<')
                    return false;

                if (text[pos] == '&')
                {
                    if (! reference())
                        return false;
                }
                else
                {
                    ++pos;
                }
            }

            if (pos >= text.size())
                return false;

            ++pos;
            return true;
        }
    };
}

std::unique_ptr<juce::XmlElement> readStateBlobXml (const void* data, int sizeInBytes)
{
    constexpr std::uint32_t magic = 0x21324356; // "VC2!", little-endian

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto declaredLength = static_cast<std::int32_t> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4));
    if (declaredLength <= 0)
        return {};

    // A length that runs past the blob is read as far as the blob goes.
    const auto length = static_cast<std::size_t> (std::min (declaredLength, sizeInBytes - 8));
    if (length > StateBlobLimits::maxTextBytes)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;

    // The parser stops at a zero byte, and so does the walk.
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, length));
    const auto usedLength = zero != nullptr ? static_cast<std::size_t> (zero - text) : length;

    if (! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (usedLength)))
        return {};

    if (! StructureWalk ({ text, usedLength }).staysWithinLimits())
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, static_cast<int> (usedLength)));
}
