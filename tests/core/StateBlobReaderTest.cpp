#include "core/NerioReverbAudioProcessor.h"
#include "core/StateBlobReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
    /** The wrapper a host stores: "VC2!", the text length, the text, a zero byte. */
    juce::MemoryBlock wrap (const std::string& text)
    {
        juce::MemoryBlock blob;
        blob.append ("VC2!", 4);
        const auto length = static_cast<std::uint32_t> (text.size());
        for (int i = 0; i < 4; ++i)
        {
            const auto byte = static_cast<char> ((length >> (8 * i)) & 0xff);
            blob.append (&byte, 1);
        }
        blob.append (text.data(), text.size());
        blob.append ("\0", 1);
        return blob;
    }

    std::unique_ptr<juce::XmlElement> readText (const std::string& text)
    {
        const auto blob = wrap (text);
        return readStateBlobXml (blob.getData(), static_cast<int> (blob.getSize()));
    }

    std::string repeat (const std::string& part, size_t times)
    {
        std::string result;
        for (size_t i = 0; i < times; ++i)
            result += part;
        return result;
    }

    /** `levels` nested elements. */
    std::string nested (size_t levels)
    {
        return repeat ("<a>", levels) + repeat ("</a>", levels);
    }
}

// Everything the framework writes, in either of its text formats, reads as the
// framework's own reader reads it.
TEST (StateBlobReader, ReadsWhatTheFrameworkWrites)
{
    NerioReverbAudioProcessor processor;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    auto document = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (document, nullptr);

    // Values a host could never produce, written the framework's way.
    auto* first = document->getChildElement (0)->getChildElement (0);
    first->setAttribute ("note", juce::String::fromUTF8 ("<&\"'>\t\x01 \xc3\xa9"));

    for (const auto& format : { juce::XmlElement::TextFormat().singleLine(), juce::XmlElement::TextFormat() })
    {
        const auto text = document->toString (format).toStdString();
        const auto read = readText (text);
        ASSERT_NE (read, nullptr) << text;
        EXPECT_TRUE (read->isEquivalentTo (document.get(), false));
    }
}

TEST (StateBlobReader, RefusesWhatCouldRunAwayBeforeParsing)
{
    const auto limit = static_cast<size_t> (StateBlobLimits::maxDepth);
    const std::string padding (StateBlobLimits::maxTextBytes, ' ');

    struct Case
    {
        const char* what;
        std::string text;
        bool accepted;
    };

    const std::vector<Case> cases {
        { "nesting at the limit", nested (limit), true },
        { "one level more", nested (limit + 1), false },
        { "an empty element one level more", nested (limit).insert (limit * 3, "<b/>"), false },
        { "30,000 levels", nested (30000), false },
        { "text at the size limit", padding.substr (0, padding.size() - 4) + "<a/>", true },
        { "one byte more", padding.substr (0, padding.size() - 3) + "<a/>", false },

        // Each of these could make the framework's parser see elements the
        // walk does not, or walk past closing tags the walk counted.
        { "a document type", "<!DOCTYPE a [<!ENTITY e \"<a><a>\">]><a>&e;</a>", false },
        { "an unknown entity in text", "<a>&e</a></a></a>;" + nested (limit) + "</a>", false },
        { "an unknown entity in a value", "<a v=\"&e\"></a></a>;\">" + nested (limit) + "</a>", false },
        { "a '<' in a value", "<a v=\"</a></a>\">" + nested (limit) + "</a>", false },
        { "an unquoted value", "<a v=1>" + nested (limit) + "</a>", false },
        { "a stray quote in a tag", "<a \"></a></a>\">" + nested (limit) + "</a>", false },
        { "a comment closed by its own opening", "<a><!-->" + repeat ("</a>", 3) + "-->" + nested (limit - 1) + "</a>", true },
        { "a closing tag with no element open", "</a>" + nested (limit), false },

        { "comments and character data", "<?xml version=\"1.0\"?><!-- c --><a><![CDATA[<b><b>]]><!-- <b> -->x &amp; &#60; &#x3c;</a>", true },

        // The framework's parser never returns from this one.
        { "a processing instruction inside an element", "<a><?p?>x</a>", false },
        { "invalid UTF-8", "<a v=\"\xff\xfe\"/>", false },
    };

    for (const auto& c : cases)
    {
        const auto xml = readText (c.text);
        EXPECT_EQ (xml != nullptr, c.accepted) << c.what;
    }
}

// The framework's own rules for the wrapper are kept: a length past the end is
// read as far as the blob goes, anything else that is wrong gives nothing.
TEST (StateBlobReader, KeepsTheWrapperRules)
{
    auto blob = wrap ("<a/>");
    const auto readBlob = [&blob] (int size) { return readStateBlobXml (blob.getData(), size); };

    EXPECT_NE (readBlob (static_cast<int> (blob.getSize())), nullptr);
    EXPECT_EQ (readBlob (8), nullptr);
    EXPECT_EQ (readStateBlobXml (nullptr, 100), nullptr);

    static_cast<char*> (blob.getData())[7] = 0x7f; // length 0x7f000004: runs past the end
    EXPECT_NE (readBlob (static_cast<int> (blob.getSize())), nullptr);

    static_cast<char*> (blob.getData())[7] = static_cast<char> (0x80); // negative
    EXPECT_EQ (readBlob (static_cast<int> (blob.getSize())), nullptr);

    static_cast<char*> (blob.getData())[0] = 'W';
    static_cast<char*> (blob.getData())[7] = 0;
    EXPECT_EQ (readBlob (static_cast<int> (blob.getSize())), nullptr);
}
