#include "editor/BarPanel.h"

#include "editor/CachedImage.h"
#include "kit/Palette.h"

#include <cmath>

namespace nerio::ui
{
    namespace
    {
        constexpr float cornerRadius = 16.0f;
        const juce::Colour bodyFill { 0xff14161c };

        /** Pixels of the body image along one side; at least one, so an empty
            panel still has a valid image and is not rendered again on every paint. */
        int pixelsFor (int logical, float scale)
        {
            return juce::jmax (1, static_cast<int> (std::ceil (static_cast<float> (logical) * scale)));
        }
    } // namespace

    void BarPanel::paint (juce::Graphics& g)
    {
        // Below 1 the body would lose its rim and light lines; above 3 the image
        // grows for no visible gain.
        const auto scale = juce::jlimit (1.0f, 3.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        const auto w = getWidth();
        const auto h = getHeight();

        const auto reusable = cachedImage.isValid()
                              && cachedScale == scale
                              && cachedImage.getWidth() == pixelsFor (w, scale)
                              && cachedImage.getHeight() == pixelsFor (h, scale);

        if (! reusable)
            renderBody (scale);

        drawCachedImage (g, cachedImage, cachedScale);

        if (paintHook)
            paintHook (g);
    }

    void BarPanel::renderBody (float scale)
    {
        cachedScale = scale;

        const auto w = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());
        juce::Image image (juce::Image::ARGB, pixelsFor (getWidth(), scale), pixelsFor (getHeight(), scale), true, juce::NativeImageType());
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (scale));

        const auto right = juce::jmax (w - 1.0f, 0.0f);
        const auto bottom = juce::jmax (h - 1.0f, 0.0f);
        juce::Path body;
        body.addRoundedRectangle (0.5f, 0.5f, right, bottom, cornerRadius);

        juce::DropShadow (juce::Colours::black.withAlpha (static_cast<juce::uint8> (115)), 18, { 0, 6 }).drawForPath (ig, body);
        ig.setColour (bodyFill);
        ig.fillPath (body);

        {
            // Light catching the top edge, a darker line just above the bottom.
            const juce::Graphics::ScopedSaveState saved (ig);
            ig.reduceClipRegion (body);
            const auto xEnd = right + 0.5f - 11.2f;
            const auto yBottom = bottom + 0.5f - 1.5f;
            ig.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (20)));
            ig.drawLine (11.7f, 1.8f, xEnd, 1.8f, 1.0f);
            ig.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (8)));
            ig.drawLine (11.7f, 2.8f, xEnd, 2.8f, 1.0f);
            ig.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (46)));
            ig.drawLine (11.7f, yBottom, xEnd, yBottom, 1.0f);
        }

        ig.setColour (loom5::glass::palette::rim.withAlpha (static_cast<juce::uint8> (230)));
        ig.strokePath (body, juce::PathStrokeType (1.0f));

        cachedImage = image;
    }
} // namespace nerio::ui
