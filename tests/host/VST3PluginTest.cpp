// The built VST3 bundle as a host sees it.

#include "host/HostedPlugin.h"
#include "support/BusLayoutCases.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <vector>

namespace
{
    using nerio::test::HostedPlugin;
    using Set = juce::AudioChannelSet;

    const juce::StringArray ownParameterNames {
        "Space", "Decay", "Size", "Predelay", "Predelay Sync", "Bloom", "Diffusion", "Mod Rate", "Mod Depth",
        "Early/Late", "Era", "Decay Low", "Decay Low Mid", "Decay Mid", "Decay High Mid", "Decay High", "Decay Air",
        "Freeze", "Low Cut", "High Cut", "Lo Tone", "Hi Tone", "Duck", "Duck Attack", "Duck Release",
        "Nerio Bloom", "Interval", "Nerio Decay", "Nerio Tone", "Width", "Mix", "Output", "Bypass",
    };

    using nerio::test::layoutOf;

    /** Deterministic noise, different on each channel. */
    juce::AudioBuffer<float> noise (int channels, int samples)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        juce::Random random (20240611);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
        return buffer;
    }
}

TEST (VST3Plugin, DescribesItselfToTheHost)
{
    HostedPlugin hosted;
    const auto& d = hosted.description();

    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.name, "Nerio Reverb");
    EXPECT_EQ (d.manufacturerName, "Tessan Audio");
    EXPECT_EQ (d.version, "1.1.11");
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);

    auto& plugin = hosted.instance();
    EXPECT_EQ (plugin.getName(), "Nerio Reverb");
    EXPECT_FALSE (plugin.acceptsMidi());
    EXPECT_FALSE (plugin.producesMidi());
    EXPECT_TRUE (plugin.hasEditor());
}

TEST (VST3Plugin, ShowsItsOwnParametersInOrderWithBypassLast)
{
    HostedPlugin hosted;
    const auto own = hosted.ownParameters();

    ASSERT_EQ (static_cast<int> (own.size()), ownParameterNames.size());
    for (size_t i = 0; i < own.size(); ++i)
    {
        EXPECT_EQ (own[i]->getName (1024), ownParameterNames[static_cast<int> (i)]) << "host index " << i;
        EXPECT_TRUE (own[i]->isAutomatable()) << ownParameterNames[static_cast<int> (i)];
    }

    // The wrapper adds its program parameter only for more than one program,
    // and nothing else.
    auto& plugin = hosted.instance();
    auto* program = hosted.programParameter();
    EXPECT_EQ (program != nullptr, plugin.getNumPrograms() > 1);
    EXPECT_EQ (plugin.getParameters().size(), static_cast<int> (own.size()) + (program != nullptr ? 1 : 0));
    if (program != nullptr)
        EXPECT_EQ (program->getName (1024), "Program");

    auto* bypass = plugin.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (1024), "Bypass");
    EXPECT_EQ (bypass, own.back());
}

TEST (VST3Plugin, ParametersStartAtTheirDefaults)
{
    HostedPlugin hosted;
    struct Case { const char* name; const char* text; };
    const Case cases[] { { "Space", "Hall" }, { "Era", "Modern" }, { "Interval", "Octave Up" }, { "Predelay Sync", "Off" } };

    for (const auto& c : cases)
    {
        auto* p = hosted.parameter (c.name);
        ASSERT_NE (p, nullptr) << c.name;
        EXPECT_EQ (p->getCurrentValueAsText(), c.text) << c.name;
    }

    EXPECT_NEAR (hosted.parameter ("Mix")->getValue(), 0.25f, 1.0e-6f);
    EXPECT_NEAR (hosted.parameter ("Decay")->getValue(), 0.5f, 1.0e-4f); // 2 s sits at the centre
    EXPECT_EQ (hosted.parameter ("Bypass")->getValue(), 0.0f);
}

TEST (VST3Plugin, NegotiatesOnlyMonoOrStereoLayouts)
{
    HostedPlugin hosted;
    auto& plugin = hosted.instance();

    // No disabled-bus case here: in VST3 a host may switch buses off at will and
    // the framework's wrapper always agrees, falling back to a layout the
    // processor accepts. The processor's own refusal is tested beside it.
    for (const auto& c : nerio::test::channelLayoutCases())
        EXPECT_EQ (plugin.checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted) << c.what;

    // Asking must not have changed the plug-in's own layout.
    EXPECT_EQ (plugin.getBusesLayout(), layoutOf (Set::stereo(), Set::stereo()));
}

TEST (VST3Plugin, ReportsTheTailOfTheCurrentDecay)
{
    HostedPlugin hosted;
    hosted.prepare();
    const auto oneSample = 1.0 / hosted.getSampleRate();
    EXPECT_NEAR (hosted.instance().getTailLengthSeconds(), 2.5, oneSample); // the defaults

    // The longest decay (60 s): the host's change reaches the plug-in with the next block.
    hosted.setParameter ("Decay", 1.0f);
    juce::AudioBuffer<float> block (2, hosted.getBlockSize());
    block.clear();
    hosted.process (block);
    EXPECT_NEAR (hosted.instance().getTailLengthSeconds(), 60.5, oneSample);

    // While frozen the sound never ends, and the host is told so; unfrozen the
    // tail is the decay's again.
    hosted.setParameter ("Freeze", 1.0f);
    hosted.process (block);
    EXPECT_EQ (hosted.instance().getTailLengthSeconds(), std::numeric_limits<double>::infinity());

    hosted.setParameter ("Freeze", 0.0f);
    hosted.process (block);
    EXPECT_NEAR (hosted.instance().getTailLengthSeconds(), 60.5, oneSample);
}

// Opening a project saved with an untouched instance changes nothing: every
// default is a value that a save and a load give back bit for bit.
TEST (VST3Plugin, DefaultsComeBackFromASaveAndALoadUnchanged)
{
    HostedPlugin hosted;
    std::vector<float> before;
    for (auto* parameter : hosted.ownParameters())
        before.push_back (parameter->getValue());

    const auto saved = hosted.saveState();
    hosted.loadState (saved);

    const auto own = hosted.ownParameters();
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ (std::bit_cast<juce::uint32> (own[i]->getValue()), std::bit_cast<juce::uint32> (before[i]))
            << own[i]->getName (64) << ": " << before[i] << " became " << own[i]->getValue();

    EXPECT_EQ (hosted.saveState(), saved);
}

TEST (VST3Plugin, PassesAudioThroughUnchangedAtMixZero)
{
    HostedPlugin hosted;
    hosted.setParameter ("Mix", 0.0f);
    hosted.prepare();

    const auto rate = hosted.getSampleRate();
    const auto input = noise (2, static_cast<int> (rate)); // one second
    auto output = input;
    hosted.process (output);

    // The output fades in over the first 30 ms after prepare; from then on the
    // dry signal must come out unchanged.
    const int settled = static_cast<int> (0.05 * rate);
    for (int c = 0; c < 2; ++c)
        for (int i = settled; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (c, i), input.getSample (c, i), 1.0e-6f) << "channel " << c << ", sample " << i;

    EXPECT_NEAR (hosted.parameter ("Mix")->getValue(), 0.0f, 1.0e-6f);
}
