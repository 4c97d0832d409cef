/*
 * Computes the editor's size limits from the screen room and the chrome around it. largestWithin
 * fits the design aspect into a box. forRoom caps that fit at the design maximum and falls back to
 * the minimum when the fit is too small. chromeAround totals the margins a window adds around the
 * editor.
 */
#include "editor/EditorSizeLimits.h"

#include <algorithm>

namespace nerio::ui
{
    juce::Point<int> EditorSizeLimits::largestWithin (int width, int height) noexcept
    {
        // A width within height x aspect gives a height that rounds to at most
        // the given one.
        const auto w = std::max (1, std::min (width, height * aspectWidth / aspectHeight));
        return { w, std::max (1, juce::roundToInt (w / aspect())) };
    }

    EditorSizeLimits EditorSizeLimits::forRoom (int width, int height) noexcept
    {
        EditorSizeLimits limits;
        const auto fit = largestWithin (std::min (width, designMaximumWidth), std::min (height, designMaximumHeight));
        // A fit below the design minimum in either direction sets the maximum to the minimum,
        // which fixes the editor at its minimum size.
        limits.maximum = (fit.x < designMinimumWidth || fit.y < designMinimumHeight) ? limits.minimum : fit;
        return limits;
    }

    juce::BorderSize<int> EditorSizeLimits::chromeAround (juce::Rectangle<int> editorArea, juce::Point<int> windowSize, juce::BorderSize<int> frame, bool hostWindow) noexcept
    {
        // The margins are the editor's offsets from each window edge, negatives clamped to zero,
        // given in BorderSize's order of top, left, bottom, right.
        juce::BorderSize<int> chrome { std::max (0, editorArea.getY()),
                                       std::max (0, editorArea.getX()),
                                       std::max (0, windowSize.y - editorArea.getBottom()),
                                       std::max (0, windowSize.x - editorArea.getRight()) };
        chrome = chrome.addedTo (frame);
        return hostWindow ? chrome.addedTo (hostWindowAllowance()) : chrome;
    }
} // namespace nerio::ui
