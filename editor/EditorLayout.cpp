#include "editor/EditorLayout.h"

#include <algorithm>

namespace nerio::ui
{
    namespace
    {
        using Rect = juce::Rectangle<int>;

        int atLeastZero (int value) noexcept { return std::max (0, value); }

        /** The rectangle with `left`/`right` taken off its sides and `top`/`bottom`
            off its ends, never narrower or lower than nothing. */
        Rect inset (Rect r, int left, int top, int right, int bottom) noexcept
        {
            return { r.getX() + left, r.getY() + top, atLeastZero (r.getWidth() - left - right), atLeastZero (r.getHeight() - top - bottom) };
        }
    } // namespace

    float EditorLayout::scaleFor (int width, int height) noexcept
    {
        const auto ratio = std::min ((float) height / (float) designHeight, (float) width / (float) designWidth);
        return std::clamp (ratio, minScale, maxScale);
    }

    int EditorLayout::px (float designPixels) const noexcept
    {
        return juce::roundToInt (designPixels * scale);
    }

    EditorLayout EditorLayout::compute (int width, int height) noexcept
    {
        EditorLayout l;
        l.scale = scaleFor (width, height);
        l.knobScale = std::clamp (l.scale, 0.8f, 1.5f);
        const auto r = [&l] (float designPixels)
        { return l.px (designPixels); };

        // Bands: header from the top, then footer and strip from the bottom.
        Rect rest { 0, 0, atLeastZero (width), atLeastZero (height) };
        l.header = rest.removeFromTop (r (46));
        l.footer = rest.removeFromBottom (r (64));
        l.strip = rest.removeFromBottom (r (68));
        l.middle = rest;
        l.aboveBar = l.middle.withHeight (atLeastZero (l.middle.getHeight() - r (180) - r (18)));

        // Header: room for the logo and title, then the controls from the left
        // and the two switches from the right.
        {
            auto inner = inset (l.header, r (14), r (8), r (14), r (8));
            inner.removeFromLeft (r (224));
            l.spaceSelector = inner.removeFromLeft (r (444));
            inner.removeFromLeft (r (8));
            l.presetBox = inset (inner.removeFromLeft (r (132)), 0, r (1), 0, r (1));
            inner.removeFromLeft (r (8));
            l.slotA = inner.removeFromLeft (r (28));
            inner.removeFromLeft (r (3));
            l.slotB = inner.removeFromLeft (r (28));
            inner.removeFromLeft (r (3));
            l.copy = inner.removeFromLeft (r (46));
            l.bypass = inner.removeFromRight (r (66));
            inner.removeFromRight (r (6));
            l.freeze = inner.removeFromRight (r (66));
        }

        // Middle: the light field over all of it, the bar panel along its bottom,
        // the meters in the column at its right.
        l.lightField = l.middle;
        l.lightFieldRightInset = r (92);
        l.lightFieldBottomInset = r (180) + r (18);
        {
            const auto panelHeight = std::min (l.middle.getHeight(), r (180));
            l.barPanel = { l.middle.getX() + r (14), l.middle.getBottom() - r (8) - panelHeight, atLeastZero (l.middle.getWidth() - 2 * r (14)), panelHeight };

            l.meterColumn = l.middle.withTrimmedLeft (atLeastZero (l.middle.getWidth() - r (92)));
            const auto meters = inset (l.meterColumn, r (6), 0, r (6), 0);
            const auto leftHalf = meters.getWidth() / 2;
            const auto top = l.middle.getY() + r (12);
            const auto meterHeight = atLeastZero (atLeastZero (l.middle.getHeight() - r (16) - r (180)) - 2 * r (12));
            l.inputMeter = inset ({ meters.getX(), top, leftHalf, meterHeight }, r (2), 0, r (2), 0);
            l.outputMeter = inset ({ meters.getX() + leftHalf, top, meters.getWidth() - leftHalf, meterHeight }, r (2), 0, r (2), 0);
        }

        // Bar panel contents: the sync row and four knobs on the left half, the
        // SPACE card on the right half.
        {
            const auto inner = inset (l.barPanel.withZeroOrigin(), r (12), r (8), r (12), r (8));
            const auto cardWidth = inner.getWidth() / 2;
            const auto leftWidth = inner.getWidth() - cardWidth;
            l.spaceCard = { inner.getX() + leftWidth, inner.getY(), cardWidth, inner.getHeight() };

            const auto rowHeight = std::min (inner.getHeight(), r (25));
            l.syncReadout = { r (12), r (8), leftWidth - std::min (leftWidth, r (10)), rowHeight };
            l.syncBox = { r (12) + r (108), r (8), r (120), rowHeight };

            auto knobs = inner.withWidth (leftWidth).withTrimmedTop (rowHeight);
            knobs.removeFromTop (std::min (knobs.getHeight(), r (5)));
            // Each knob takes its share of what the ones before it left over.
            const int shares[] { 4, 3, 2, 1 };
            for (size_t i = 0; i < l.barKnobs.size(); ++i)
                l.barKnobs[i] = inset (knobs.removeFromLeft (knobs.getWidth() / shares[i]), r (3), 0, r (3), 0);
        }

        // Strip: seven equal columns, the last taking the remainder.
        {
            const auto inner = inset (l.strip, r (14), 0, r (14), 0);
            const auto column = inner.getWidth() / 7;
            const auto p = atLeastZero (l.strip.getHeight() - 2 * r (3));
            const auto drop = std::min (p, r (2));
            for (size_t i = 0; i < l.stripKnobs.size(); ++i)
            {
                const auto x = inner.getX() + (int) i * column;
                const auto w = i + 1 < l.stripKnobs.size() ? column : inner.getWidth() - 6 * column;
                l.stripKnobs[i] = { x, l.strip.getY() + r (3) + drop, w, p - drop };
            }
        }

        // Footer: ERA at the left, the logo's slot at the right, and the rest
        // placed from the right.
        {
            auto inner = inset (l.footer, r (14), r (6), r (14), r (6));
            const auto eraSlot = inner.removeFromLeft (std::min (inner.getWidth(), r (232)));
            l.eraSelector = eraSlot.withSizeKeepingCentre (r (232), r (34));
            l.footerLogoSlot = inner.removeFromRight (r (90));

            l.optionsButton = inner.removeFromRight (r (30)).withSizeKeepingCentre (r (30), r (30));
            inner.removeFromRight (r (6));
            l.outputKnob = inner.removeFromRight (r (150));
            l.lockButton = inner.removeFromRight (r (52)).withSizeKeepingCentre (r (48), r (30));
            l.mixKnob = inner.removeFromRight (r (150));
            l.widthKnob = inner.removeFromRight (r (150));

            // What is left between ERA and WIDTH holds the update chip, centred.
            const auto freeLeft = std::max (eraSlot.getRight(), l.eraSelector.getRight()) + r (8);
            const auto freeWidth = atLeastZero (l.widthKnob.getX() - r (8) - freeLeft);
            const auto chipWidth = std::min (r (120), freeWidth);
            const auto chipHeight = std::min (r (22), inner.getHeight());
            l.updateChip = { freeLeft + (freeWidth - chipWidth) / 2, inner.getCentreY() - chipHeight / 2, chipWidth, chipHeight };
            l.updateCard = { l.updateChip.getX(), l.updateChip.getY() - r (6) - r (130), r (320), r (130) };
        }

        return l;
    }
} // namespace nerio::ui
