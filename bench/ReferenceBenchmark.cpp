// Throughput of the built "Nerio Reverb.vst3" against Dragonfly Hall (LV2), a
// free hall reverb used here only as a yardstick, both hosted in this one
// process through the framework's own plug-in hosting, as a user's host would.
//
// A core of a shared machine changes its speed with its neighbours' load, so
// no absolute figure means much: the two plug-ins alternate on one pinned core
// (Dragonfly, Nerio, Dragonfly per round, the same noise, the same block
// size), each round gives Dragonfly's mean time over Nerio's, and the median
// over the rounds is printed per space for blocks of 512 and 32 and for decay
// automation (a new decay every block of 32, in both plug-ins).
//
// With --baseline, a second Nerio bundle (say, a build of an earlier commit)
// runs in every round too, right after or right before this one (the order
// alternates), and a second row per space gives its time over this build's:
// a change's cost measured in one run, on one core.
//
//     nerio_vs_reference [--rounds N] [--seconds S] [--cpu N] [--spaces 0,2,7]
//                        [--baseline "path/to/Nerio Reverb.vst3"]

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sched.h>
#include <stdexcept>
#include <vector>

#if defined(__x86_64__)
 #include <xmmintrin.h>
#endif

namespace
{
    constexpr double sampleRate = 48000.0;
    // Passed to create as the identifier the LV2 format looks the reference plug-in up by, in
    // place of a file path.
    const char* const referenceUri = "https://github.com/michaelwillis/dragonfly-reverb";
    // Indexed by space number 0 to 7: parse clamps every --spaces entry to that range, and main
    // sets the Space parameter to space / 7.
    const char* const spaceNames[] { "Hall", "Chamber", "Plate", "Room", "Ambience", "Cathedral", "Nonlin", "Nerio" };

    // Only this thread's CPU time counts, so work on other threads and time spent descheduled stay
    // out of every figure.
    double threadCpuSeconds()
    {
        timespec ts {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
        return static_cast<double> (ts.tv_sec) + 1.0e-9 * static_cast<double> (ts.tv_nsec);
    }

    /** Pins this thread to one core: the given one, or the last this process may use. */
    int pinToOneCore (int wanted)
    {
        cpu_set_t allowed;
        CPU_ZERO (&allowed);
        sched_getaffinity (0, sizeof allowed, &allowed);
        int core = wanted;

        // With no core asked for, the loop keeps overwriting core, so the highest allowed index
        // wins: an allowed set of {0, 1, 2, 3} gives core 3.
        if (core < 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET (c, &allowed))
                    core = c;

        cpu_set_t one;
        CPU_ZERO (&one);
        CPU_SET (core, &one);
        // A failure throws, which main turns into a message on stderr and exit code 1.
        if (sched_setaffinity (0, sizeof one, &one) != 0)
            throw std::runtime_error ("cannot pin to core " + std::to_string (core));
        return core;
    }

    // One hosted plug-in with its parameter handles and a reusable stereo buffer; prepare must run
    // before run or time, because it sets block, the step of run's loop.
    struct Plugin
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;
        // Filled in by main through parameterNamed; space is set only for the two VST3 instances
        // and stays null for the reference plug-in.
        juce::AudioProcessorParameter* decay = nullptr;
        juce::AudioProcessorParameter* space = nullptr;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        int block = 0;

        // Returns the first parameter whose name, cut to 256 characters, matches exactly; a
        // missing name throws instead of returning null, so callers can use the result unchecked.
        juce::AudioProcessorParameter* parameterNamed (const juce::String& name) const
        {
            for (auto* p : instance->getParameters())
                if (p->getName (256) == name)
                    return p;
            throw std::runtime_error (("no parameter " + name + " in " + instance->getName()).toStdString());
        }

        void prepare (int newBlock)
        {
            // block is 0 only before the first prepare, so resources are released only when an
            // earlier prepareToPlay has allocated them.
            if (block != 0)
                instance->releaseResources();
            block = newBlock;
            instance->setRateAndBufferSizeDetails (sampleRate, block);
            instance->prepareToPlay (sampleRate, block);
            // Exactly one block long, so processBlock always sees block samples on two channels.
            buffer.setSize (2, block);
        }

        /** Processes the noise block by block; with automation the decay moves every block. */
        void run (const juce::AudioBuffer<float>& noise, bool automateDecay, float& sweep)
        {
            // Only whole blocks are processed and a shorter remainder is skipped: 48000 samples at
            // block 512 give 93 blocks, 47616 samples.
            for (int start = 0; start + block <= noise.getNumSamples(); start += block)
            {
                if (automateDecay)
                {
                    // Climbs 0.003 per block and falls back to 0.2 once past 0.6, so the
                    // normalised decay keeps cycling; sweep is held by the caller, so the cycle
                    // carries on from pre-roll into every timed run.
                    sweep = sweep > 0.6f ? 0.2f : sweep + 0.003f;
                    decay->setValue (sweep);
                }

                // The input is copied afresh each block because processBlock writes its output
                // into buffer in place.
                for (int ch = 0; ch < 2; ++ch)
                    buffer.copyFrom (ch, 0, noise, ch, start, block);

                instance->processBlock (buffer, midi);
                // Emptied after each call, so every block starts with no MIDI events even if the
                // plug-in added some.
                midi.clear();
            }
        }

        double time (const juce::AudioBuffer<float>& noise, bool automateDecay, float& sweep)
        {
            const double start = threadCpuSeconds();
            run (noise, automateDecay, sweep);
            return threadCpuSeconds() - start;
        }
    };

    // Takes the first description the format finds and creates it for 48 kHz and blocks of 512;
    // Plugin::prepare later sets the block size actually used.
    std::unique_ptr<juce::AudioPluginInstance> create (juce::AudioPluginFormat& format, const juce::String& identifier)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, identifier);
        if (found.isEmpty())
            throw std::runtime_error (("no plug-in at " + identifier).toStdString());

        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], sampleRate, 512, error);
        if (instance == nullptr)
            throw std::runtime_error (("cannot create " + identifier + ": " + error).toStdString());

        // Every bus is enabled, then the first input and output are set to stereo, matching the
        // two-channel buffer that run fills.
        instance->enableAllBuses();
        auto layout = instance->getBusesLayout();
        if (! layout.inputBuses.isEmpty())
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
        if (! layout.outputBuses.isEmpty())
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
        instance->setBusesLayout (layout);
        return instance;
    }

    juce::AudioBuffer<float> makeNoise (int samples)
    {
        juce::AudioBuffer<float> noise (2, samples);
        // A fixed seed gives identical noise for the same length, so each plug-in, mode and round
        // gets the same input; samples lie in [-0.5, 0.5).
        juce::Random random (0x5EED);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < samples; ++i)
                noise.setSample (ch, i, random.nextFloat() - 0.5f);
        return noise;
    }

    struct Options
    {
        int rounds = 9;
        double seconds = 1.0;
        int cpu = -1;
        std::vector<int> spaces { 0, 1, 2, 3, 4, 5, 6, 7 };
        juce::String baseline;
    };

    // Looks at every argument, not just every other one, so a value is also tested as a name;
    // unrecognised words are skipped. rounds is at least 1, seconds at least 0.05.
    Options parse (const juce::StringArray& args)
    {
        Options o;
        for (int i = 0; i + 1 < args.size(); ++i)
        {
            if (args[i] == "--rounds") o.rounds = std::max (1, args[i + 1].getIntValue());
            if (args[i] == "--seconds") o.seconds = std::max (0.05, args[i + 1].getDoubleValue());
            if (args[i] == "--cpu") o.cpu = args[i + 1].getIntValue();
            if (args[i] == "--baseline") o.baseline = args[i + 1];
            if (args[i] == "--spaces")
            {
                o.spaces.clear();
                // Each token is clamped to 0..7, so "--spaces 0,2,9" gives spaces 0, 2 and 7.
                for (const auto& s : juce::StringArray::fromTokens (args[i + 1], ",", {}))
                    o.spaces.push_back (juce::jlimit (0, 7, s.getIntValue()));
            }
        }
        return o;
    }

    // Sorts its own copy; an even count averages the two middle values, e.g. {1, 2, 3, 4} gives
    // 2.5.
    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        const auto n = v.size();
        return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    try
    {
        const auto options = parse (args);
        // All later work runs on this thread, so every plug-in is timed on this one core.
        const int core = pinToOneCore (options.cpu);

#if defined(__x86_64__)
        // As a host's audio thread runs: denormals flushed.
        _mm_setcsr (_mm_getcsr() | 0x8040);
#endif

        juce::VST3PluginFormat vst3;
        juce::LV2PluginFormat lv2;
        // The shared object lives in <bundle>/Contents/<arch>-linux.
        const auto bundle = juce::File (NERIO_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
        Plugin nerio { create (vst3, bundle.getFullPathName()) };
        Plugin reference { create (lv2, referenceUri) };
        // Parameters are found by their display name, so a renamed parameter throws here, before
        // any timing.
        nerio.decay = nerio.parameterNamed ("Decay");
        nerio.space = nerio.parameterNamed ("Space");
        reference.decay = reference.parameterNamed ("Decay");

        std::unique_ptr<Plugin> baseline;
        if (options.baseline.isNotEmpty())
        {
            baseline = std::make_unique<Plugin>();
            baseline->instance = create (vst3, juce::File (options.baseline).getFullPathName());
            baseline->decay = baseline->parameterNamed ("Decay");
            baseline->space = baseline->parameterNamed ("Space");
        }

        // One second by default, 48000 samples; preRoll uses the same seed, so it repeats the
        // first half second of the timed noise.
        const auto noise = makeNoise (static_cast<int> (options.seconds * sampleRate));
        const auto preRoll = makeNoise (static_cast<int> (0.5 * sampleRate));

        struct Mode { const char* name; int block; bool automate; };
        const Mode modes[] { { "block 512", 512, false }, { "block 32", 32, false }, { "decay automation 32", 32, true } };

        std::printf ("Nerio Reverb (VST3) against Dragonfly Hall (LV2): 48 kHz stereo noise, core %d,\n"
                     "%d rounds of %.2f s. Throughput ratio, median over rounds (2 = twice as fast);\n"
                     "in brackets the lowest and highest round.\n\n",
                     core, options.rounds, options.seconds);
        std::printf ("%-10s", "space");
        for (const auto& m : modes)
            std::printf ("  %-24s", m.name);
        std::printf ("\n");

        // One list per mode of the reference plug-in's realtime factor, gathered over all spaces
        // and rounds.
        std::vector<double> referenceRealtime[3];

        for (const int space : options.spaces)
        {
            std::printf ("%-10s", spaceNames[space]);
            double baselineRatio[3] {}, baselineLow[3] {}, baselineHigh[3] {};

            for (int m = 0; m < 3; ++m)
            {
                const auto& mode = modes[m];
                nerio.prepare (mode.block);
                reference.prepare (mode.block);
                // A normalised value: space 7 gives 1.0, space 2 about 0.286.
                nerio.space->setValue (static_cast<float> (space) / 7.0f);
                // Reset for every mode, so a decay left by the previous mode's automation does not
                // carry over into the next pre-roll.
                nerio.decay->setValue (nerio.decay->getDefaultValue());
                reference.decay->setValue (reference.decay->getDefaultValue());

                // Past the space's crossfade and every fade-in, untimed.
                float sweepN = 0.3f, sweepR = 0.3f;
                nerio.run (preRoll, mode.automate, sweepN);
                reference.run (preRoll, mode.automate, sweepR);

                float sweepB = 0.3f;
                if (baseline != nullptr)
                {
                    baseline->prepare (mode.block);
                    baseline->space->setValue (static_cast<float> (space) / 7.0f);
                    baseline->decay->setValue (baseline->decay->getDefaultValue());
                    baseline->run (preRoll, mode.automate, sweepB);
                }

                // Each round times the reference, then this build and the baseline, then the
                // reference again; the mean of the two reference times over this build's time is
                // the ratio, e.g. 0.20 s and 0.22 s against 0.07 s gives 3.0.
                std::vector<double> ratios, baselineRatios;
                for (int r = 0; r < options.rounds; ++r)
                {
                    const double before = reference.time (noise, mode.automate, sweepR);
                    double ours = 0.0, theirs = 0.0;

                    // Odd rounds time the baseline before this build, even rounds after it, so a
                    // drift in the core's speed favours neither.
                    if (baseline != nullptr && r % 2 == 1)
                        theirs = baseline->time (noise, mode.automate, sweepB);
                    ours = nerio.time (noise, mode.automate, sweepN);
                    if (baseline != nullptr && r % 2 == 0)
                        theirs = baseline->time (noise, mode.automate, sweepB);

                    const double after = reference.time (noise, mode.automate, sweepR);
                    ratios.push_back (0.5 * (before + after) / ours);
                    // Seconds of audio per CPU second: one second of noise in 0.021 s gives about
                    // 48.
                    referenceRealtime[m].push_back (options.seconds / (0.5 * (before + after)));
                    if (baseline != nullptr)
                        baselineRatios.push_back (theirs / ours);
                }

                if (baseline != nullptr)
                {
                    // Sorted here so that front and back are the lowest and highest round, since
                    // median sorts only its own copy.
                    std::sort (baselineRatios.begin(), baselineRatios.end());
                    baselineRatio[m] = median (baselineRatios);
                    baselineLow[m] = baselineRatios.front();
                    baselineHigh[m] = baselineRatios.back();
                }

                std::sort (ratios.begin(), ratios.end());
                // Each mode's result goes on the same row; the flush shows it while the later
                // modes are still running.
                std::printf ("  %5.2f  (%4.2f to %4.2f)     ", median (ratios), ratios.front(), ratios.back());
                std::fflush (stdout);
            }

            std::printf ("\n");

            if (baseline != nullptr)
            {
                std::printf ("%-10s", "  baseline");
                for (int m = 0; m < 3; ++m)
                    std::printf ("  %5.3f  (%5.3f to %5.3f)  ", baselineRatio[m], baselineLow[m], baselineHigh[m]);
                std::printf ("\n");
            }
        }

        if (baseline != nullptr)
            std::printf ("\nbaseline rows: the baseline bundle's time over this build's (above 1: this build is faster).\n");

        std::printf ("\nDragonfly Hall's own realtime factor (median):");
        for (int m = 0; m < 3; ++m)
            std::printf ("  %s %.0f", modes[m].name, median (referenceRealtime[m]));
        std::printf ("\n");

        // Each instance was prepared at least once, so each releases its resources before the
        // format objects go away.
        nerio.instance->releaseResources();
        reference.instance->releaseResources();
        if (baseline != nullptr)
            baseline->instance->releaseResources();
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "nerio_vs_reference: %s\n", e.what());
        return 1;
    }

    return 0;
}
