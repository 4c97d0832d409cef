#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace nerio::test
{
    /** Pixels of two pictures of one size whose colour differs by more than
        threshold (0..255) in some channel, alpha included. */
    inline int differentPixels (const juce::Image& a, const juce::Image& b, int threshold)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto d = juce::jmax (std::abs (p.getRed() - q.getRed()),
                                           std::abs (p.getGreen() - q.getGreen()),
                                           std::abs (p.getBlue() - q.getBlue()),
                                           std::abs (p.getAlpha() - q.getAlpha()));
                count += d > threshold ? 1 : 0;
            }
        return count;
    }

    /** Pixels whose colour differs clearly: by more than a fifth of the range. */
    inline int clearlyDifferentPixels (const juce::Image& a, const juce::Image& b)
    {
        return differentPixels (a, b, 51);
    }
} // namespace nerio::test
