/*
 * Lays out, sizes, places and paints the glass tooltip cards. getTooltipBounds lays the tip out at
 * a fixed wrap width, adds 24 px across and 18 px down for padding, and hands that size to
 * placeTooltip. drawTooltip paints the card, then lays the text out again at the window width less
 * the same 24 px, so both passes wrap at the same width. GlassTooltipWindow owns its look-and-feel
 * and detaches it in its destructor.
 */
#include "kit/GlassTooltips.h"

#include "kit/GlassFont.h"
#include "kit/GlassSurfaces.h"
#include "kit/Palette.h"

#include <cmath>

namespace loom5::ui
{
    namespace palette = loom5::glass::palette;
    using loom5::glass::glassFont;

    namespace
    {
        constexpr float wrapWidth = 316.0f;
        // The highest index at which the separator still counts as ending a title, so a title is 1
        // to 47 characters long.
        constexpr int longestTitle = 47;
    } // namespace

    juce::String tooltipTitleSeparator()
    {
        return juce::String::fromUTF8 (" \xe2\x80\x94 ");
    }

    juce::TextLayout layoutTooltipText (const juce::String& text, float maxWidth)
    {
        juce::AttributedString attributed;
        attributed.setJustification (juce::Justification::topLeft);
        attributed.setWordWrap (juce::AttributedString::byWord);
        attributed.setLineSpacing (2.0f);

        const auto k = text.indexOf (tooltipTitleSeparator());
        // k is -1 when there is no separator and 0 when the tip starts with one; both fall to
        // plain text. For "Gain" followed by the separator and a description, k is 4: "Gain" is
        // bold and the separator and the rest are regular.
        if (k >= 1 && k <= longestTitle)
        {
            attributed.append (text.substring (0, k), glassFont (13.0f, true), palette::brightText);
            attributed.append (text.substring (k), glassFont (13.0f, false), palette::text);
        }
        else
        {
            attributed.append (text, glassFont (13.0f, false), palette::text);
        }

        juce::TextLayout layout;
        // The height limit is only a very large bound, so the layout is limited by width alone.
        layout.createLayout (attributed, maxWidth, 1.0e7f);
        return layout;
    }

    juce::Rectangle<int> placeTooltip (int w, int h, juce::Point<int> p, juce::Rectangle<int> area)
    {
        // The card goes to the side away from the nearer edges: with the pointer in the right half
        // it sits 12 px to its left, otherwise 18 px to its right; in the lower half it sits 8 px
        // above, otherwise 22 px below.
        auto x = p.x > area.getX() + area.getWidth() / 2 ? p.x - w - 12 : p.x + 18;
        auto y = p.y > area.getY() + area.getHeight() / 2 ? p.y - h - 8 : p.y + 22;

        const auto inside = [] (int v, int size, int start, int extent)
        {
            // A card at least as large as the area is pinned to its start; otherwise it is pushed
            // fully inside. With the area spanning 0 to 200 and w 80, a wanted x of 150 becomes
            // 120.
            return size >= extent ? start : juce::jlimit (start, start + extent - size, v);
        };
        x = inside (x, w, area.getX(), area.getWidth());
        y = inside (y, h, area.getY(), area.getHeight());

        // The size is also cut to the area, matching the clamp above for oversized cards.
        return { x, y, juce::jmin (area.getWidth(), w), juce::jmin (area.getHeight(), h) };
    }

    juce::Rectangle<int> GlassTooltipLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> mousePosition, juce::Rectangle<int> parentArea)
    {
        const auto layout = layoutTooltipText (tipText, wrapWidth);
        const auto w = (int) std::ceil (layout.getWidth()) + 24;
        const auto h = (int) std::ceil (layout.getHeight()) + 18;
        return placeTooltip (w, h, mousePosition, parentArea);
    }

    void GlassTooltipLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
    {
        const auto cw = (float) juce::jmax (width - 1, 0);
        const auto ch = (float) juce::jmax (height - 1, 0);
        // The half-pixel inset puts the centre of the card's 1 px rim on pixel centres.
        const juce::Rectangle<float> card (0.5f, 0.5f, cw, ch);

        // The sheen is a one-pixel line just under the top edge, inset about 4.7 px at the left
        // and 3.7 px at the right.
        loom5::glass::drawGlassCard (g, card, 7.0f, { 4.7f, 1.3f, cw - 8.4f, 1.0f });

        // Laid out at the width the card was measured for: one pixel less
        // (the card's outline inset) would wrap the last word of a tip that
        // just fits onto a line the card has no room for.
        layoutTooltipText (text, (float) juce::jmax (width - 24, 0)).draw (g, { 12.5f, 9.5f, juce::jmax (cw - 24.0f, 0.0f), juce::jmax (ch - 18.0f, 0.0f) });
    }

    GlassTooltipWindow::GlassTooltipWindow (juce::Component* parent, int delayMs)
        : juce::TooltipWindow (parent, delayMs)
    {
        // The card has rounded, translucent corners.
        setOpaque (false);
        setLookAndFeel (&lookAndFeel);
    }

    GlassTooltipWindow::~GlassTooltipWindow()
    {
        // The lookAndFeel member is destroyed after this body runs, so the window stops referring
        // to it first.
        setLookAndFeel (nullptr);
    }
} // namespace loom5::ui
