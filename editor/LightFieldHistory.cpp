#include "editor/LightFieldHistory.h"

#include <algorithm>
#include <cmath>

namespace nerio::ui
{
    LightFieldHistory::LightFieldHistory()
        : image (juce::Image::ARGB, width, height, true, juce::NativeImageType())
    {
    }

    void LightFieldHistory::scroll (const std::vector<float>& displayLevels, const LightFieldPalette& palette, float freezeAmount)
    {
        if (freezeAmount > 0.9f)
            return;

        scrollAccumulator += 1.0f;

        while (scrollAccumulator >= 1.0f)
        {
            scrollAccumulator -= 1.0f;
            image.moveImageSection (0, 0, 0, 1, width, height - 1);
            image.multiplyAllAlphas (0.945f);
            writeNewestRow (displayLevels, palette);
        }
    }

    void LightFieldHistory::writeNewestRow (const std::vector<float>& displayLevels, const LightFieldPalette& palette)
    {
        const juce::Image::BitmapData pixels (image, 0, height - 1, width, 1, juce::Image::BitmapData::writeOnly);

        for (int band = 0; band < width; ++band)
        {
            const auto level = juce::jlimit (0.0f, 1.0f, displayLevels[(size_t) band]);
            auto colour = juce::Colour (palette.colourAt (band, (int) (level * 255.0f + 0.5f)));

            // Loud bands glow through even where the ramp is still translucent.
            const auto alpha = std::pow (level, 1.1f);
            if (alpha > colour.getFloatAlpha())
            {
                const auto byte = std::lround (std::min (0.95f, alpha) * 255.0f);
                colour = colour.withAlpha ((juce::uint8) std::max (0L, byte));
            }

            pixels.setPixelColour (band, 0, colour);
        }
    }

    void LightFieldHistory::clear()
    {
        image.clear (image.getBounds());
        scrollAccumulator = 0.0f;
    }
} // namespace nerio::ui
