/*
 * Builds the light field's colour lookup table and the HSB mixing it rests on. build fills every
 * row through buildRow in the NERIO look, or builds row 0 and copies it, then records the inputs
 * so matches can tell a caller whether a rebuild is needed. Each row ramps across four colour
 * stops, every level mixed with mixHSB.
 */
#include "editor/LightFieldPalette.h"

#include <algorithm>
#include <cmath>

namespace nerio::ui
{
    namespace
    {
        // One step suffices here: mixHSB passes hues in -0.5..1.5, so -0.1 becomes 0.9.
        float wrapHue (float hue) noexcept
        {
            if (hue < 0.0f)
                return hue + 1.0f;
            return hue >= 1.0f ? hue - 1.0f : hue;
        }

        std::uint8_t alphaByte (float alpha) noexcept
        {
            if (alpha <= 0.0f)
                return 0;
            // 0.5 gives lround(127.5) = 128.
            return alpha >= 1.0f ? (std::uint8_t) 255 : (std::uint8_t) std::lround (alpha * 255.0f);
        }

        const juce::Colour warm { 0xffffb06b };
    } // namespace

    juce::Colour mixHSB (juce::Colour a, juce::Colour b, float t)
    {
        t = juce::jlimit (0.0f, 1.0f, t);
        float ha, sa, ba, hb, sb, bb;
        a.getHSB (ha, sa, ba);
        b.getHSB (hb, sb, bb);

        // A near-grey end (saturation under 0.001) takes the other's hue, so the mix holds one
        // hue.
        if (sa < 0.001f && sb >= 0.001f)
            ha = hb;
        if (sb < 0.001f && sa >= 0.001f)
            hb = ha;

        // The shorter way round: ha 0.9, hb 0.1 gives -0.8, turned to +0.2; at t = 0.5 the hue is
        // 1.0, wrapped to 0.
        auto difference = hb - ha;
        if (difference > 0.5f)
            difference -= 1.0f;
        else if (difference < -0.5f)
            difference += 1.0f;

        const auto alpha = a.getFloatAlpha() + t * (b.getFloatAlpha() - a.getFloatAlpha());
        return juce::Colour (wrapHue (ha + t * difference), sa + t * (sb - sa), ba + t * (bb - ba), alphaByte (alpha));
    }

    bool LightFieldPalette::matches (juce::Colour accent, juce::Colour highlight, juce::Colour third, bool nerioLook) const noexcept
    {
        // valid stays false until the first build, so a new table never matches.
        return valid && builtNerioLook == nerioLook && builtAccent == accent.getARGB()
               && builtHighlight == highlight.getARGB() && builtThird == third.getARGB();
    }

    void LightFieldPalette::build (juce::Colour accent, juce::Colour highlight, juce::Colour third, bool nerioLook)
    {
        if (nerioLook)
        {
            for (int row = 0; row < numRows; ++row)
                buildRow (row, accent, highlight, third, true);
        }
        else
        {
            buildRow (0, accent, highlight, third, false);
            for (int row = 1; row < numRows; ++row)
                std::copy_n (table.begin(), numLevels, table.begin() + row * numLevels);
        }

        builtAccent = accent.getARGB();
        builtHighlight = highlight.getARGB();
        builtThird = third.getARGB();
        builtNerioLook = nerioLook;
        valid = true;
    }

    void LightFieldPalette::buildRow (int row, juce::Colour accent, juce::Colour highlight, juce::Colour third, bool nerioLook)
    {
        auto base = accent;
        auto top = highlight;
        auto t = 0.0f;
        auto f = 0.0f;

        // The NERIO look runs from gold in the low bands to violet in the high
        // ones, slightly desaturated in the middle of the sweep.
        if (nerioLook)
        {
            // Rows low enough stay accent and high ones third: row 0 gives 0, the last row 1, and
            // the middle row 0.5^0.8 ≈ 0.574, so (0.574 - 0.35) / 0.4 ≈ 0.56.
            t = juce::jlimit (0.0f, 1.0f, (std::pow ((float) row / (float) (numRows - 1), 0.8f) - 0.35f) / 0.4f);
            base = mixHSB (accent, third, t);
            top = mixHSB (highlight, third.brighter (0.3f).withAlpha (third.getAlpha()), t);
            // f peaks at 0.42 for t = 0.5 and scales saturation down mid-sweep.
            f = 0.42f * std::sin (juce::MathConstants<float>::pi * t);
        }

        const auto sb = base.getSaturation();
        // Saturation is the larger of floor and the base's, reduced by f, never under 0.6: floor
        // 0.85 with f 0.42 gives 0.49, raised to 0.6.
        auto saturated = [&] (float floor)
        { return base.withSaturation (std::max (0.6f, std::max (floor, sb) * (1.0f - f))); };

        const auto dark = saturated (0.6f).withBrightness (0.1f).withAlpha ((std::uint8_t) 0);
        auto middle = saturated (0.85f);
        middle = middle.withBrightness (std::min (1.0f, middle.getBrightness() * 0.82f)).withAlpha ((std::uint8_t) 76);
        auto upper = saturated (0.95f).withAlpha ((std::uint8_t) 191);
        auto bright = top.brighter (0.4f).withAlpha ((std::uint8_t) 242);

        if (nerioLook)
        {
            auto w = mixHSB (warm, third, t);
            w = w.withSaturation (std::min (1.0f, w.getSaturation() * (1.0f - 0.55f * f)));
            upper = mixHSB (upper, w.withSaturation (0.88f).withAlpha ((std::uint8_t) 191), 0.12f + 0.28f * t);
            bright = mixHSB (top, w, 0.1f + 0.55f * t).brighter (0.42f).withAlpha ((std::uint8_t) 242);
        }

        const juce::Colour stops[] { dark, middle, upper, bright };
        const float positions[] { 0.0f, 0.35f, 0.7f, 1.0f };
        auto* out = table.data() + row * numLevels;

        for (int k = 0; k < numLevels; ++k)
        {
            // Level 128 gives u ≈ 0.502, segment 1, along (0.502 - 0.35) / 0.35 ≈ 0.43.
            const auto u = (float) k / 255.0f;
            const auto segment = u > 0.7f ? 2 : (u > 0.35f ? 1 : 0);
            const auto lower = positions[segment];
            const auto upperEdge = positions[segment + 1];
            const auto along = juce::jlimit (0.0f, 1.0f, (u - lower) / std::max (upperEdge - lower, 0.0001f));
            out[k] = mixHSB (stops[segment], stops[segment + 1], along).getARGB();
        }
    }
} // namespace nerio::ui
