/*
 * Looks up each engine parameter's raw atomic value in the tree once, at construction, and then
 * turns those pointers into a fresh EngineParameters snapshot on every read. The take overloads
 * are the only path from a raw value to a field: each does one relaxed load and converts the value
 * to the field's type. A value that is not finite leaves that field at the default it had in the
 * newly built snapshot. The order of the pointers is fixed once the constructor has run, so read
 * does no lookup, no allocation and no locking.
 */
#include "core/EngineSnapshot.h"
#include "core/Parameters.h"

#include <cmath>
#include <stdexcept>

namespace
{
    // Throws during construction, so a parameter missing from the layout stops the processor from
    // being built rather than leaving a null pointer for read to load on the audio thread.
    std::atomic<float>* resolve (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        auto* raw = tree.getRawParameterValue (id);
        if (raw == nullptr)
            throw std::logic_error ("Nerio parameter is missing: " + id.toStdString());
        return raw;
    }

    // Because read starts from a default EngineParameters, skipping a NaN or infinite value leaves
    // the default in place, not the previous block's value.
    void take (const std::atomic<float>* raw, float& field) noexcept
    {
        const auto v = raw->load (std::memory_order_relaxed);
        if (std::isfinite (v))
            field = v;
    }

    // Stored as a float, a switch reads as on above the midpoint: 0.7 gives true, while 0.5 and
    // 0.0 give false.
    void take (const std::atomic<float>* raw, bool& field) noexcept
    {
        const auto v = raw->load (std::memory_order_relaxed);
        if (std::isfinite (v))
            field = v > 0.5f;
    }

    // Clamps to the list and then truncates, with choices of size 5 as an example: 7.9 is clamped
    // to 4 and becomes 4, 2.9 becomes 2, and -3 is clamped to 0.
    void take (const std::atomic<float>* raw, std::int32_t& field, const juce::StringArray& choices) noexcept
    {
        const auto v = raw->load (std::memory_order_relaxed);
        if (std::isfinite (v))
        {
            // Truncate toward zero in float first: a huge value must not overflow the integer.
            const auto truncated = std::trunc (juce::jlimit (0.0f, static_cast<float> (choices.size() - 1), v));
            field = static_cast<std::int32_t> (truncated);
        }
    }
}

EngineParameterSource::EngineParameterSource (juce::AudioProcessorValueTreeState& tree)
    : space (resolve (tree, ParameterIds::space)),
      decay (resolve (tree, ParameterIds::decay)),
      size (resolve (tree, ParameterIds::size)),
      predelay (resolve (tree, ParameterIds::predelay)),
      predelaySync (resolve (tree, ParameterIds::predelaySync)),
      bloom (resolve (tree, ParameterIds::bloom)),
      diffusion (resolve (tree, ParameterIds::diffusion)),
      modRate (resolve (tree, ParameterIds::modRate)),
      modDepth (resolve (tree, ParameterIds::modDepth)),
      earlyLate (resolve (tree, ParameterIds::earlyLate)),
      era (resolve (tree, ParameterIds::era)),
      freeze (resolve (tree, ParameterIds::freeze)),
      lowCut (resolve (tree, ParameterIds::lowCut)),
      highCut (resolve (tree, ParameterIds::highCut)),
      loTone (resolve (tree, ParameterIds::loTone)),
      hiTone (resolve (tree, ParameterIds::hiTone)),
      duckAmount (resolve (tree, ParameterIds::duckAmount)),
      duckAttack (resolve (tree, ParameterIds::duckAttack)),
      duckRelease (resolve (tree, ParameterIds::duckRelease)),
      nerioBloom (resolve (tree, ParameterIds::nerioBloom)),
      nerioInterval (resolve (tree, ParameterIds::nerioInterval)),
      nerioDecay (resolve (tree, ParameterIds::nerioDecay)),
      nerioTone (resolve (tree, ParameterIds::nerioTone)),
      width (resolve (tree, ParameterIds::width)),
      mix (resolve (tree, ParameterIds::mix)),
      outTrim (resolve (tree, ParameterIds::outTrim)),
      bypass (resolve (tree, ParameterIds::bypass))
{
    // The band pointers are filled in the body because they form an array whose identifiers are
    // built from the band index.
    for (int b = 0; b < numDecayBands; ++b)
        decayBand[static_cast<size_t> (b)] = resolve (tree, ParameterIds::decayBandId (b));
}

EngineParameters EngineParameterSource::read (double hostBpm) const noexcept
{
    EngineParameters p;

    take (space, p.space, spaceChoices);
    take (decay, p.decay);
    take (size, p.size);
    take (predelay, p.predelay);
    take (predelaySync, p.predelaySync, predelaySyncChoices);
    take (bloom, p.bloom);
    take (diffusion, p.diffusion);
    take (modRate, p.modRate);
    take (modDepth, p.modDepth);
    take (earlyLate, p.earlyLate);
    take (era, p.era, eraChoices);

    for (size_t b = 0; b < decayBand.size(); ++b)
        take (decayBand[b], p.decayBand[b]);

    take (freeze, p.freeze);
    take (lowCut, p.lowCut);
    take (highCut, p.highCut);
    take (loTone, p.loTone);
    take (hiTone, p.hiTone);
    take (duckAmount, p.duckAmount);
    take (duckAttack, p.duckAttack);
    take (duckRelease, p.duckRelease);
    take (nerioBloom, p.nerioBloom);
    take (nerioInterval, p.nerioInterval, nerioIntervalChoices);
    take (nerioDecay, p.nerioDecay);
    take (nerioTone, p.nerioTone);
    take (width, p.width);
    take (mix, p.mix);
    take (outTrim, p.outTrim);
    take (bypass, p.bypass);

    // A tempo that is not finite becomes 0.0, the same value processBlock passes when the host
    // reports no tempo.
    p.hostBpm = std::isfinite (hostBpm) ? hostBpm : 0.0;
    return p;
}
