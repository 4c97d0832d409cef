/*
 * Tests the reverb's audio processor as a host sees it: its reported identity and buses, which bus
 * layouts it accepts, the tail length it derives from the decay parameters, how a mono input
 * reaches the engine, the tempo it takes from the play head, what prepareToPlay passes on, and
 * that processBlock does not allocate. The Processor fixture owns one processor and an empty MIDI
 * buffer. Its setReal helper writes parameters the way a host does, through setValueNotifyingHost
 * with a normalised value, so each test changes state only through the public parameter path.
 * Tests that process audio call prepareToPlay before processBlock.
 */
#include "core/NerioReverbAudioProcessor.h"
#include "core/Parameters.h"
#include "support/AllocationCounter.h"
#include "support/BusLayoutCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

namespace
{
    using Set = juce::AudioChannelSet;

    // Play head whose answer a test sets directly: an empty position stands for a host that
    // reports no position at all, as distinct from a position that lacks a tempo.
    class FakePlayHead : public juce::AudioPlayHead
    {
    public:
        std::optional<PositionInfo> position;

        juce::Optional<PositionInfo> getPosition() const override
        {
            // juce::Optional is a separate type from std::optional, so the value is copied across,
            // and an empty std::optional becomes an empty juce::Optional.
            if (position.has_value())
                return *position;
            return {};
        }
    };

    using nerio::test::layoutOf;

    class Processor : public ::testing::Test
    {
    protected:
        NerioReverbAudioProcessor processor;
        juce::MidiBuffer midi;

        // Converts a real value to the normalised 0..1 form the parameter takes, so tests can
        // speak in seconds, percent or on/off. A failing ASSERT_NE returns only from this helper:
        // the test is marked failed, but the caller carries on.
        void setReal (const juce::String& id, float realValue)
        {
            auto* p = processor.apvts.getParameter (id);
            ASSERT_NE (p, nullptr) << id;
            p->setValueNotifyingHost (p->convertTo0to1 (realValue));
        }

        bool setLayout (const Set& in, const Set& out) { return processor.setBusesLayout (layoutOf (in, out)); }

        /** Left channel a constant 0.5, right channel silent. */
        static juce::AudioBuffer<float> leftOnlyBlock (int numSamples)
        {
            // With 0.5 on the left only, mono and stereo inputs measure differently, because a
            // mono bus has just the left channel to feed to both engine channels.
            juce::AudioBuffer<float> buffer (2, numSamples);
            buffer.clear();
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (0, i, 0.5f);
            return buffer;
        }
    };
}

TEST_F (Processor, IdentityTowardsTheHost)
{
    EXPECT_EQ (processor.getName(), "Nerio Reverb");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBypassParameter(), processor.apvts.getParameter ("bypass"));
    EXPECT_GE (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());

    // A fresh processor has no host tempo, assumes 48 kHz until prepared, is not on comparison
    // slot B and has the mix lock off.
    EXPECT_EQ (processor.lastHostBpm.load(), 0.0);
    EXPECT_EQ (processor.currentSampleRate.load(), 48000.0);
    EXPECT_FALSE (processor.usingB.load());
    EXPECT_FALSE (processor.mixLock.load());
}

// The band lookups can only fail with a broken layout: the constructor's
// logic_error must never fire for the real one.
TEST (ProcessorConstruction, FindsEveryDecayBand)
{
    // Constructing inside EXPECT_NO_THROW proves the band lookups succeed. The second instance
    // then checks that each band id resolves to a raw parameter value.
    EXPECT_NO_THROW ({ NerioReverbAudioProcessor p; });

    const auto layoutProcessor = std::make_unique<NerioReverbAudioProcessor>();
    for (int b = 0; b < ParameterIds::numDecayBands; ++b)
        EXPECT_NE (layoutProcessor->apvts.getRawParameterValue (ParameterIds::decayBandId (b)), nullptr) << b;
}

TEST_F (Processor, AcceptsOnlyMonoOrStereoWithoutLosingChannels)
{
    // The shared cases hold the layout expectations. The three added here make sure a disabled bus
    // on either side is refused.
    auto cases = nerio::test::channelLayoutCases();
    cases.push_back ({ Set::disabled(), Set::stereo(), false, "disabled input" });
    cases.push_back ({ Set::stereo(), Set::disabled(), false, "disabled output" });
    cases.push_back ({ Set::disabled(), Set::disabled(), false, "both disabled" });

    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted) << c.what;
}

TEST_F (Processor, TailFollowsDecayAndTheLongestBand)
{
    // The expected values fit this rule: decay times the longest band factor, with factors below 1
    // counting as 1, plus half a second, up to 120 s. For example, 10 s with a longest band of 2
    // gives 20.5 s, 3 s with 1.5 gives 5.0 s, and 60 s with 4 would be 240.5 s but stops at 120.
    struct Case { float decay; float bands[6]; double seconds; };
    const Case cases[] {
        { 2.0f, { 1, 1, 1, 1, 1, 1 }, 2.5 },                     // the defaults
        { 60.0f, { 1, 1, 4, 1, 1, 1 }, 120.0 },                  // capped at two minutes
        { 2.0f, { 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f }, 2.5 }, // short bands never shorten it
        { 10.0f, { 1, 1, 1, 2, 1, 1 }, 20.5 },
        { 3.0f, { 0.5f, 1.5f, 1, 1, 1, 1 }, 5.0 },
        { 0.1f, { 1, 1, 1, 1, 1, 1 }, 0.6 },
    };

    for (const auto& c : cases)
    {
        // Every band is set in each case, so no factor from an earlier case carries over.
        setReal (ParameterIds::decay, c.decay);
        for (int b = 0; b < 6; ++b)
            setReal (ParameterIds::decayBandId (b), c.bands[b]);

        EXPECT_NEAR (processor.getTailLengthSeconds(), c.seconds, 1.0e-6) << "decay " << c.decay;
    }

    // A frozen tank never ends; unfrozen, the tail is the decay's again.
    setReal (ParameterIds::freeze, 1.0f);
    EXPECT_EQ (processor.getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    setReal (ParameterIds::freeze, 0.0f);
    // With freeze off again, the tail is the finite one of the last case's settings, 0.6 s.
    EXPECT_NEAR (processor.getTailLengthSeconds(), cases[std::size (cases) - 1].seconds, 1.0e-6);
}

// The input meters see what the engine sees: with the mono input copied to
// both channels a constant 0.5 measures -6.02 dB RMS; left alone the silent
// right channel halves the power (-9.03 dB).
TEST_F (Processor, MonoInputReachesBothEngineChannels)
{
    // Both cases peak at 0.5, which is -6.02 dB in either layout. Only the RMS over the engine's
    // two channels differs: 20·log10(0.5) when both channels carry the signal, against
    // 10·log10(0.25 / 2) when one is silent.
    struct Case { Set in; float inRmsDb; };
    const Case cases[] {
        { Set::mono(), -6.0206f },
        { Set::stereo(), -9.0309f },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (setLayout (c.in, Set::stereo()));
        // prepareToPlay runs after every layout change, so the engine is set up for the new input
        // before the block.
        processor.prepareToPlay (48000.0, 256);

        auto buffer = leftOnlyBlock (256);
        processor.processBlock (buffer, midi);

        EXPECT_NEAR (processor.engine.meters.inRmsDb.load(), c.inRmsDb, 0.01f) << c.in.getDescription();
        EXPECT_NEAR (processor.engine.meters.inPeakDb.load(), -6.0206f, 0.01f);
    }
}

TEST_F (Processor, TakesTheHostTempoEveryBlock)
{
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    FakePlayHead playHead;

    // Clears the buffer, runs one block with the given play head and returns the tempo the
    // processor stored during that block.
    const auto runWith = [&] (juce::AudioPlayHead* head)
    {
        processor.setPlayHead (head);
        buffer.clear();
        processor.processBlock (buffer, midi);
        return processor.lastHostBpm.load();
    };

    juce::AudioPlayHead::PositionInfo withTempo;
    withTempo.setBpm (128.0);
    // Each case without a tempo follows one at 128 BPM, so a processor that kept the previous
    // block's value would fail. The stored tempo falls back to 0 when there is no tempo, no
    // position or no play head.
    playHead.position = withTempo;
    EXPECT_EQ (runWith (&playHead), 128.0);

    playHead.position = juce::AudioPlayHead::PositionInfo {}; // a position without a tempo
    EXPECT_EQ (runWith (&playHead), 0.0);

    playHead.position = withTempo;
    EXPECT_EQ (runWith (&playHead), 128.0);
    playHead.position.reset(); // no position at all
    EXPECT_EQ (runWith (&playHead), 0.0);

    playHead.position = withTempo;
    EXPECT_EQ (runWith (&playHead), 128.0);
    EXPECT_EQ (runWith (nullptr), 0.0); // no play head
}

TEST_F (Processor, PrepareRecordsTheRateAndRaisesTheBlockSize)
{
    // A requested block size of 8 reaches the engine as 16, while the sample rate passes through
    // unchanged to both the processor's atomic and the engine.
    processor.prepareToPlay (96000.0, 8);
    EXPECT_EQ (processor.currentSampleRate.load(), 96000.0);
    EXPECT_EQ (processor.engine.getSampleRate(), 96000.0);
    EXPECT_EQ (processor.engine.getMaxBlockSize(), 16);
}

TEST_F (Processor, ProcessBlockNeverAllocatesAfterPrepare)
{
#if defined (__SANITIZE_ADDRESS__)
    // The sanitizer replaces operator new, so the allocation counter could not see allocations
    // here.
    GTEST_SKIP() << "the sanitizer owns operator new";
#else
    FakePlayHead playHead;
    juce::AudioPlayHead::PositionInfo position;
    position.setBpm (97.0);
    playHead.position = position;
    processor.setPlayHead (&playHead);

    // Each input layout gets its own prepareToPlay. Only processBlock calls are counted, since
    // each counter lives just around one call.
    for (const auto& in : { Set::stereo(), Set::mono() })
    {
        ASSERT_TRUE (setLayout (in, Set::stereo()));
        processor.prepareToPlay (44100.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        std::size_t allocations = 0;

        for (int block = 0; block < 300; ++block)
        {
            // Varying block sizes, including the maximum and a single sample.
            const int n = block % 3 == 0 ? 512 : 1 + (block * 37) % 512;
            // The buffer was created at 512 samples, so with avoidReallocating set no size here
            // exceeds its storage.
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, std::sin (0.01f * static_cast<float> (block * 512 + i)) * 0.5f);

            // Freeze and bypass switch on partway, so the allocation check covers their
            // transitions as well as steady processing.
            if (block == 100)
                setReal (ParameterIds::freeze, 1.0f);
            if (block == 200)
                setReal (ParameterIds::bypass, 1.0f);

            nerio::test::AllocationCounter counter;
            processor.processBlock (buffer, midi);
            allocations += counter.count();
        }

        EXPECT_EQ (allocations, 0u) << in.getDescription();
        // Both are switched off again so the mono pass starts from the same unfrozen, unbypassed
        // state as the stereo one.
        setReal (ParameterIds::freeze, 0.0f);
        setReal (ParameterIds::bypass, 0.0f);
    }

    // The play head is a local object, so the processor must not keep a pointer to it after the
    // test.
    processor.setPlayHead (nullptr);
#endif
}
