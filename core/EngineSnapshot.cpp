#include "core/EngineSnapshot.h"
#include "core/Parameters.h"

#include <cmath>

namespace
{
    struct Reader
    {
        juce::AudioProcessorValueTreeState& tree;

        static bool finite (float v) noexcept { return std::isfinite (v); }

        void read (const juce::String& id, float& field) const noexcept
        {
            if (auto* raw = tree.getRawParameterValue (id))
            {
                const auto v = raw->load (std::memory_order_relaxed);
                if (finite (v))
                    field = v;
            }
        }

        void read (const juce::String& id, bool& field) const noexcept
        {
            if (auto* raw = tree.getRawParameterValue (id))
            {
                const auto v = raw->load (std::memory_order_relaxed);
                if (finite (v))
                    field = v > 0.5f;
            }
        }

        void read (const juce::String& id, std::int32_t& field, const juce::StringArray& choices) const noexcept
        {
            if (auto* raw = tree.getRawParameterValue (id))
            {
                const auto v = raw->load (std::memory_order_relaxed);
                if (finite (v))
                {
                    // Truncate toward zero in float first: a huge value must not overflow the integer.
                    const auto truncated = std::trunc (juce::jlimit (0.0f, static_cast<float> (choices.size() - 1), v));
                    field = static_cast<std::int32_t> (truncated);
                }
            }
        }
    };
}

EngineParameters readEngineParameters (juce::AudioProcessorValueTreeState& parameters,
                                       const std::array<std::atomic<float>*, 6>& decayBandValues,
                                       double hostBpm) noexcept
{
    namespace id = ParameterIds;
    EngineParameters p;
    const Reader r { parameters };

    r.read (id::space, p.space, spaceChoices);
    r.read (id::decay, p.decay);
    r.read (id::size, p.size);
    r.read (id::predelay, p.predelay);
    r.read (id::predelaySync, p.predelaySync, predelaySyncChoices);
    r.read (id::bloom, p.bloom);
    r.read (id::diffusion, p.diffusion);
    r.read (id::modRate, p.modRate);
    r.read (id::modDepth, p.modDepth);
    r.read (id::earlyLate, p.earlyLate);
    r.read (id::era, p.era, eraChoices);

    for (size_t b = 0; b < decayBandValues.size(); ++b)
    {
        const auto v = decayBandValues[b]->load (std::memory_order_relaxed);
        if (std::isfinite (v))
            p.decayBand[b] = v;
    }

    r.read (id::freeze, p.freeze);
    r.read (id::lowCut, p.lowCut);
    r.read (id::highCut, p.highCut);
    r.read (id::loTone, p.loTone);
    r.read (id::hiTone, p.hiTone);
    r.read (id::duckAmount, p.duckAmount);
    r.read (id::duckAttack, p.duckAttack);
    r.read (id::duckRelease, p.duckRelease);
    r.read (id::nerioBloom, p.nerioBloom);
    r.read (id::nerioInterval, p.nerioInterval, nerioIntervalChoices);
    r.read (id::nerioDecay, p.nerioDecay);
    r.read (id::nerioTone, p.nerioTone);
    r.read (id::width, p.width);
    r.read (id::mix, p.mix);
    r.read (id::outTrim, p.outTrim);
    r.read (id::bypass, p.bypass);

    p.hostBpm = std::isfinite (hostBpm) ? hostBpm : 0.0;
    return p;
}
