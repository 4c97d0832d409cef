/*
 * Measures the whole engine's reverberation time per band. tailSetting gives a fully wet tail.
 * bandDecays renders a stereo unit impulse through a fresh engine in 512-sample blocks at 48 kHz,
 * then band-passes each channel around every centre in decayBandCentresHz and takes T20 of the
 * pair.
 */
#include "support/EngineDecay.h"

#include "engine/ReverbEngine.h"
#include "support/ReverbMeasurement.h"

#include <algorithm>
#include <memory>

namespace nerio::test
{
    EngineParameters tailSetting (int space, float decay)
    {
        EngineParameters p;
        p.space = space;
        p.decay = decay;
        p.mix = 100.0f;
        p.earlyLate = 100.0f;
        p.predelay = 0.0f;
        return p;
    }

    std::vector<double> bandDecays (const EngineParameters& p)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 512;

        float longest = 0.0f;
        // The longest band sets the render length. For example, a decay of 2 s with a ratio of 1.5
        // gives 3 s, so the render is (0.75·3 + 0.3)·48000 = 122400 samples.
        for (float ratio : p.decayBand)
            longest = std::max (longest, p.decay * ratio);

        // Long enough for the tail to fall 45 dB.
        const auto length = static_cast<std::size_t> ((0.75 * longest + 0.3) * rate);
        std::vector<float> left (length), right (length);
        left[0] = right[0] = 1.0f;

        auto engine = std::make_unique<ReverbEngine>();
        engine->prepare (rate, block);

        for (std::size_t start = 0; start < length; start += block)
        {
            // The last block may be shorter than 512 samples.
            const int n = static_cast<int> (std::min<std::size_t> (block, length - start));
            float* channels[] { left.data() + start, right.data() + start };
            engine->process (channels, 2, n, p);
        }

        std::vector<double> decays;

        for (int b = 0; b < numDecayBands; ++b)
        {
            // The Air band is the third octave around its probe (about 19 kHz).
            const double centre = decayBandCentresHz[b], half = b == numDecayBands - 1 ? 1.12246205 : 1.41421356;
            // Octave bands reach √2 either side of the centre, and the Air band reaches 2^(1/6)
            // for a third octave. The top edge is capped at 22080 Hz, below the 24 kHz Nyquist
            // frequency; Air's edge of 18960·1.122 ≈ 21281 Hz stays under that cap.
            const double low = centre / half, high = std::min (centre * half, 0.46 * rate);
            decays.push_back (reverbTimeT20 (bandPass (left, rate, low, high), bandPass (right, rate, low, high), rate));
        }

        return decays;
    }
}
