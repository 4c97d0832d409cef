// The saved state at the host boundary: what a host reads back after a load,
// and what a host, friendly or hostile, can hand the plug-in to load.

#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
    using nerio::test::HostedPlugin;
    using nerio::test::componentChunk;
    using nerio::test::processorState;

    /** The processor's state document in the host's saved state, as text. */
    juce::String savedDocument (HostedPlugin& hosted)
    {
        const auto state = processorState (componentChunk (hosted.saveState()));
        return state != nullptr ? state->toString() : juce::String();
    }

    juce::XmlElement* parameterEntry (juce::XmlElement& state, int slot, const juce::String& id)
    {
        return state.getChildElement (slot)->getChildByAttribute ("id", id);
    }

    juce::MemoryBlock blobOf (const juce::XmlElement& state)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (state, blob);
        return blob;
    }

    /** The framework's wrapper around any text, even one no XML writer would produce. */
    juce::MemoryBlock blobOf (const std::string& text)
    {
        juce::MemoryBlock blob;
        blob.append ("VC2!", 4);
        const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (text.size()));
        blob.append (&length, 4);
        blob.append (text.data(), text.size());
        blob.append ("\0", 1);
        return blob;
    }

    std::string repeat (const std::string& part, int times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += part;
        return result;
    }

    /** Many attributes, written straight into the text: the framework's XML
        element checks each new name against the old ones. */
    std::string attributes (int count)
    {
        std::string result;
        for (int i = 0; i < count; ++i)
            result += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
        return result;
    }

    std::string singleLine (const juce::XmlElement& state)
    {
        return state.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
    }

    /** The saved document is what the plug-in writes: the two flags, two
        parameter trees of the same identifiers as `reference`, each entry an
        identifier and a finite number. */
    void expectClean (const juce::XmlElement& saved, const juce::XmlElement& reference, const char* what)
    {
        ASSERT_EQ (saved.getTagName(), "NerioReverbState") << what;
        ASSERT_EQ (saved.getNumAttributes(), 2) << what;
        ASSERT_EQ (saved.getNumChildElements(), 2) << what;

        for (int slot = 0; slot < 2; ++slot)
        {
            const auto* tree = saved.getChildElement (slot);
            const auto* expected = reference.getChildElement (slot);
            ASSERT_EQ (tree->getTagName(), "PARAMETERS") << what;
            ASSERT_EQ (tree->getNumChildElements(), expected->getNumChildElements()) << what;

            for (int i = 0; i < tree->getNumChildElements(); ++i)
            {
                const auto* entry = tree->getChildElement (i);
                EXPECT_EQ (entry->getNumAttributes(), 2) << what;
                EXPECT_EQ (entry->getStringAttribute ("id"), expected->getChildElement (i)->getStringAttribute ("id")) << what;
                EXPECT_TRUE (std::isfinite (entry->getDoubleAttribute ("value", std::nan ("")))) << what;
            }
        }
    }
}

// A host may leave a switch at any normalised number and a float between two
// of its real values. After a state load the host reads each as the state
// holds it, not the number it set before.
TEST (VST3Plugin, ParametersReadBackAsTheLoadedStateHoldsThem)
{
    HostedPlugin hosted;
    const std::vector<std::pair<juce::String, float>> hostValues {
        { "Freeze", 0.47f }, { "Bypass", 0.47f }, { "Mix", 0.4321f }, { "Decay", 0.61803f }, { "High Cut", 0.987654f },
    };

    for (const auto& [name, value] : hostValues)
        hosted.setParameter (name, value);

    const auto saved = hosted.saveState();
    hosted.loadState (saved);

    const auto state = processorState (componentChunk (saved));
    ASSERT_NE (state, nullptr);
    const std::vector<std::pair<juce::String, juce::String>> ids {
        { "Freeze", "freeze" }, { "Bypass", "bypass" }, { "Mix", "mix" }, { "Decay", "decay" }, { "High Cut", "highCut" },
    };

    for (const auto& [name, id] : ids)
    {
        auto* parameter = hosted.parameter (name);
        const auto stored = parameterEntry (*state, 0, id)->getDoubleAttribute ("value");

        // The plug-in's own reading of the stored number is its normalised form.
        EXPECT_EQ (parameter->getValue(), parameter->getValueForText (juce::String (stored, 9))) << name;
    }
}

// What the host sets, NaN and infinities included, is saved only as finite
// values within range: NaN as the default the engine plays instead, anything
// beyond the ends as that end.
TEST (VST3Plugin, ValuesAHostSetsAreSavedFiniteAndInRange)
{
    const auto documentWithAllSetTo = [] (float normalised, bool process)
    {
        HostedPlugin hosted;
        for (auto* parameter : hosted.ownParameters())
            parameter->setValueNotifyingHost (normalised);

        if (process)
        {
            // Sent again with an audio block, the way a host's automation arrives.
            hosted.prepare();
            juce::AudioBuffer<float> block (2, hosted.getBlockSize());
            block.clear();
            hosted.process (block);
        }

        return savedDocument (hosted);
    };

    HostedPlugin fresh;
    const auto defaults = savedDocument (fresh);
    const auto lowest = documentWithAllSetTo (0.0f, false);
    const auto highest = documentWithAllSetTo (1.0f, false);
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    struct Case
    {
        float value;
        const juce::String& expected;
    };

    for (const auto& [value, expected] : { Case { std::nanf (""), defaults }, Case { infinity, highest },
                                           Case { -infinity, lowest }, Case { 1.5f, highest }, Case { -0.5f, lowest } })
    {
        for (const bool process : { false, true })
        {
            EXPECT_EQ (documentWithAllSetTo (value, process), expected) << "set to " << value << (process ? ", then processed" : "");
        }
    }
}

// Blobs a hostile host could hand over. Each is refused without a change, or
// loaded into a clean state that a second load and save leaves as it is.
TEST (VST3Plugin, HostileStatesLoadCleanlyOrChangeNothing)
{
    HostedPlugin hosted, second;
    hosted.setParameter ("Decay", 0.3f);
    hosted.setParameter ("Mix", 0.6f);
    hosted.setParameter ("Space", 0.5f);

    const auto baselineHostState = hosted.saveState();
    const auto baselineChunk = componentChunk (baselineHostState);
    const auto baseline = processorState (baselineChunk);
    ASSERT_NE (baseline, nullptr);
    const auto baselineDocument = baseline->toString();
    const auto baselineText = singleLine (*baseline);
    const auto rootOpening = std::string ("<NerioReverbState");

    const auto edited = [&baseline] (const std::function<void (juce::XmlElement&)>& edit)
    {
        auto state = *baseline;
        edit (state);
        return blobOf (state);
    };

    const auto withValues = [&edited] (std::vector<std::tuple<int, const char*, const char*>> values)
    {
        return edited ([values] (juce::XmlElement& state)
        {
            for (const auto& [slot, id, value] : values)
                parameterEntry (state, slot, id)->setAttribute ("value", value);
        });
    };

    struct Expected
    {
        int slot;
        const char* id;
        double value;
    };

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
        bool accepted;
        std::vector<Expected> values;
    };

    const auto baselineValue = [&baseline] (const char* id)
    {
        return baseline->getChildElement (0)->getChildByAttribute ("id", id)->getDoubleAttribute ("value");
    };

    const std::vector<Case> cases {
        { "30,000 nested elements", blobOf (rootOpening + ">" + repeat ("<a>", 30000) + repeat ("</a>", 30000) + "</NerioReverbState>"), false, {} },
        { "100,000 attributes on the root", blobOf (rootOpening + attributes (100000) + baselineText.substr (rootOpening.size())), false, {} },
        { "3,000 attributes on the root", blobOf (rootOpening + attributes (3000) + baselineText.substr (rootOpening.size())), true, {} },
        { "a document type with an entity", blobOf ("<!DOCTYPE s [<!ENTITY e \"1\">]>" + baselineText), false, {} },
        { "values out of range",
          withValues ({ { 0, "lowCut", "5" }, { 0, "highCut", "30000" }, { 0, "era", "-2147483649" }, { 0, "size", "1e30" },
                        { 0, "freeze", "0.47" }, { 1, "width", "-300" }, { 1, "nerioInterval", "99" } }),
          true,
          { { 0, "lowCut", 20.0 }, { 0, "highCut", 20000.0 }, { 0, "era", 0.0 }, { 0, "size", 200.0 }, { 0, "freeze", 0.0 },
            { 1, "width", 0.0 }, { 1, "nerioInterval", 4.0 } } },
        { "values that are no finite numbers",
          withValues ({ { 0, "decay", "nan" }, { 0, "mix", "inf" }, { 0, "bloom", "abc" }, { 0, "diffusion", "" },
                        { 1, "decay", "1e999" }, { 1, "mix", "-inf" } }),
          true,
          { { 0, "decay", baselineValue ("decay") }, { 0, "mix", baselineValue ("mix") }, { 0, "bloom", baselineValue ("bloom") },
            { 1, "decay", baselineValue ("decay") }, { 1, "mix", baselineValue ("mix") } } },
        { "unknown identifiers, elements and attributes",
          edited ([] (juce::XmlElement& state)
          {
              state.setAttribute ("extra", "1");
              auto* a = state.getChildElement (0);
              a->setAttribute ("extra", "1");
              a->createNewChildElement ("PARAM")->setAttribute ("id", "evil");
              a->createNewChildElement ("PARAM")->setAttribute ("value", "9");
              auto* foreign = a->createNewChildElement ("FOO");
              foreign->setAttribute ("id", "decay");
              foreign->setAttribute ("value", "9");
              parameterEntry (state, 0, "mix")->setAttribute ("extra", "1");
              state.addChildElement (new juce::XmlElement (*a));
          }),
          true, { { 0, "decay", baselineValue ("decay") } } },
        { "duplicate identifiers",
          edited ([] (juce::XmlElement& state)
          {
              // In slot A's order: "nan", "7", the saved entry, "9".
              auto* a = state.getChildElement (0);
              for (const auto& [value, position] : { std::pair { "9", -1 }, std::pair { "7", 0 }, std::pair { "nan", 0 } })
              {
                  auto* entry = new juce::XmlElement ("PARAM");
                  entry->setAttribute ("id", "decay");
                  entry->setAttribute ("value", value);
                  a->insertChildElement (entry, position);
              }
          }),
          true, { { 0, "decay", 7.0 } } },
        { "slot B live, out of range",
          edited ([] (juce::XmlElement& state)
          {
              state.setAttribute ("usingB", "1");
              parameterEntry (state, 1, "lowCut")->setAttribute ("value", "5");
          }),
          true, { { 1, "lowCut", 20.0 } } },
        { "an old single-tree state, out of range",
          blobOf (singleLine (*baseline->getChildElement (0)).insert (std::string ("<PARAMETERS>").size(), "<PARAM id=\"lowCut\" value=\"5\"/>")),
          true, { { 0, "lowCut", 20.0 }, { 1, "lowCut", 20.0 } } },
    };

    for (const auto& c : cases)
    {
        hosted.loadState (baselineHostState);
        ASSERT_EQ (savedDocument (hosted), baselineDocument) << c.what;

        const auto hostState = nerio::test::withComponentChunk (baselineHostState, nerio::test::withProcessorBlob (baselineChunk, c.blob));
        hosted.loadState (hostState);
        const auto savedHostState = hosted.saveState();
        const auto saved = processorState (componentChunk (savedHostState));
        ASSERT_NE (saved, nullptr) << c.what;

        if (! c.accepted)
        {
            EXPECT_EQ (saved->toString(), baselineDocument) << c.what;
            continue;
        }

        expectClean (*saved, *baseline, c.what);
        // Within float noise: a stored value is one the parameter gives back unchanged.
        for (const auto& expected : c.values)
            EXPECT_NEAR (parameterEntry (*saved, expected.slot, expected.id)->getDoubleAttribute ("value"), expected.value,
                         1.0e-5 * std::max (1.0, std::abs (expected.value)))
                << c.what << ": " << expected.id;

        second.loadState (savedHostState);
        EXPECT_EQ (savedDocument (second), saved->toString()) << c.what << ": a second load and save changed the state";
    }
}
