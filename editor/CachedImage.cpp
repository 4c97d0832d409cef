/*
 * Draws an image rendered at display scale back at logical size by scaling it down by that factor.
 */
#include "editor/CachedImage.h"

namespace nerio::ui
{
    void drawCachedImage (juce::Graphics& g, const juce::Image& image, float scale)
    {
        if (image.isValid() && scale > 0.0f)
            g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
    }
} // namespace nerio::ui
