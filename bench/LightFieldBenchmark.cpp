// Cost of one light field frame at the editor's design size (1100 x 740): the
// analysis of one frame of wet signal (ring drain, FFT, levels, history) and the
// paint of every layer into a software image, as the Linux renderer draws it.
// One display frame at 60 Hz leaves 16.7 ms for the whole editor.

#include "editor/LightField.h"
#include "support/NoiseBurstFeed.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int width = 1100;
    constexpr int height = 740;

    struct FieldHarness
    {
        NerioReverbAudioProcessor processor;
        nerio::test::NoiseBurstFeed feed { processor };
        LightField field { processor };
        juce::Image canvas { juce::Image::ARGB, width, height, true, juce::SoftwareImageType() };

        FieldHarness()
        {
            field.setBounds (0, 0, width, height);
            field.selectBand (2, false); // a ratio box and its readout are part of the picture

            // A second of signal first, so the history is full and the spectrum lit.
            for (int i = 0; i < 60; ++i)
                frame (true, true);
        }

        void frame (bool analyse, bool paint)
        {
            if (analyse)
                field.advanceFrame();

            if (paint)
            {
                juce::Graphics g (canvas);
                field.paintEntireComponent (g, false);
            }
        }
    };

    void run (benchmark::State& state, bool analyse, bool paint)
    {
        FieldHarness harness;

        for (auto _ : state)
        {
            state.PauseTiming();
            harness.feed.processFrame();
            state.ResumeTiming();
            harness.frame (analyse, paint);
        }

        state.counters["budget_ms"] = 1000.0 / 60.0;
    }

    void LightFieldFrame (benchmark::State& state) { run (state, true, true); }
    void LightFieldAnalysis (benchmark::State& state) { run (state, true, false); }
    void LightFieldPaint (benchmark::State& state) { run (state, false, true); }
} // namespace

BENCHMARK (LightFieldFrame)->Unit (benchmark::kMillisecond);
BENCHMARK (LightFieldAnalysis)->Unit (benchmark::kMillisecond);
BENCHMARK (LightFieldPaint)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
