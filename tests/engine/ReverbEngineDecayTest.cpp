// Every band's decay through the whole engine: octaves from 125 Hz to 8 kHz
// and the Air band against decay × ratio. The full table (every space, decays
// 0.5 to 8 s) runs in the bench tool fdn_decay_table; this is a sample of it.

#include "support/EngineDecay.h"

#include <gtest/gtest.h>


TEST (ReverbEngineDecay, EveryBandFollowsTheDecayAtDefaultModulation)
{
    // The moving reads of the modulated lines lose highs on every pass; the
    // fit makes that up, but above the loss filter's 8 kHz corner only up to
    // the top of the 8 kHz octave. The Air band therefore reaches its decay
    // where the loops lose enough per pass anyway (long loops, shorter
    // decays); elsewhere it stays shorter, but never rings longer than asked.
    struct Case { int space; float decay; bool airOnTarget; };
    const Case cases[] { { 0, 2.0f, false }, { 5, 2.0f, true }, { 5, 8.0f, false }, { 4, 1.0f, false },
                         { 7, 4.0f, false }, { 2, 2.0f, true }, { 2, 8.0f, false }, { 1, 8.0f, false } };

    for (const auto& c : cases)
    {
        const auto measured = nerio::test::bandDecays (nerio::test::tailSetting (c.space, c.decay));

        for (int b = 0; b < nerio::test::numDecayBands; ++b)
        {
            const double ratio = measured[static_cast<std::size_t> (b)] / c.decay;
            const bool air = b == nerio::test::numDecayBands - 1;
            SCOPED_TRACE (testing::Message() << "space " << c.space << " at " << c.decay << " s, band "
                                             << nerio::test::decayBandNames[b]);

            if (air && ! c.airOnTarget)
                EXPECT_LT (ratio, 1.1);
            else
                EXPECT_NEAR (ratio, 1.0, 0.1);
        }
    }
}
