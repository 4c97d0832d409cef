/*
 * Pure layout helpers shared by ShortcutSheet's resized and its list painting: token splitting and
 * classing, fonts, text widths, the list's height, and the card, viewport and key column geometry.
 * contentHeight must step through sections exactly as ListComponent::paint does, or rows will be
 * clipped or leave a gap. The 40 px header and 32 px footer bands are fixed in both cardBounds and
 * viewportBounds.
 */
#include "kit/ShortcutSheetLayout.h"

#include "kit/GlassFont.h"

#include <cmath>

namespace loom5::ui::shortcutSheetLayout
{
    using loom5::glass::glassFont;

    juce::StringArray keyTokens (const juce::String& keyText)
    {
        // No quote characters, so every space splits.
        return juce::StringArray::fromTokens (keyText, " ", "");
    }

    bool isWordToken (const juce::String& token)
    {
        // Any lower-case letter makes a token a plain word ("drag", "Wheel", "Double-click").
        // All-capital tokens such as "SHIFT", "ARROWS" or "A" are drawn as caps.
        return token.isEmpty() || token == "+" || token.containsAnyOf ("abcdefghijklmnopqrstuvwxyz");
    }

    juce::Font wordFont() { return glassFont (11.5f, false); }
    juce::Font keyCapFont() { return glassFont (9.5f, true).withExtraKerningFactor (0.08f); }
    juce::Font headingFont() { return glassFont (9.5f, true).withExtraKerningFactor (0.18f); }
    juce::Font descriptionFont() { return glassFont (13.0f, false); }

    float keyCapWidth (const juce::String& token)
    {
        return keyCapFont().getStringWidthFloat (token) + 12.0f;
    }

    float keyTextWidth (const juce::String& keyText)
    {
        const auto words = wordFont();
        auto width = 0.0f;

        for (const auto& token : keyTokens (keyText))
            width += (isWordToken (token) ? words.getStringWidthFloat (token) : keyCapWidth (token)) + 4.0f;

        return width;
    }

    int contentHeight (const std::vector<ShortcutEntry>& entries)
    {
        juce::String heading;
        int height = 0;

        for (const auto& entry : entries)
        {
            if (entry.section != heading)
            {
                heading = entry.section;
                // The first heading gets no gap above it; each later one adds headingGap.
                height += height > 0 ? headingGap + headingHeight : headingHeight;
            }
            height += rowHeight;
        }
        // A small bottom margin below the last row.
        return height + 4;
    }

    juce::Rectangle<int> cardBounds (int sheetWidth, int sheetHeight, int listHeight)
    {
        // For an 800 x 600 sheet and a 300 px list: width min(740, 620) = 620, height max(min(480,
        // 372), 97) = 372, placed at (90, 114). The 72 matches the header and footer bands of
        // viewportBounds.
        const auto width = juce::jmax (juce::jmin (sheetWidth - 60, 620), 280);
        const auto height = juce::jmax (juce::jmin (static_cast<int> (0.8 * sheetHeight), listHeight + 72), 97);
        return { (sheetWidth - width) / 2, (sheetHeight - height) / 2, width, height };
    }

    juce::Rectangle<int> viewportBounds (juce::Rectangle<int> card)
    {
        return { card.getX() + 22, card.getY() + 40, card.getWidth() - 44, card.getHeight() - 72 };
    }

    int listWidth (juce::Rectangle<int> card)
    {
        // Inner width less the scrollbar and 2 px, at least 50 px.
        return juce::jmax (card.getWidth() - 44 - scrollbarThickness - 2, 50);
    }

    int keyColumnWidth (const std::vector<ShortcutEntry>& entries)
    {
        auto widest = 0.0f;
        for (const auto& entry : entries)
            widest = juce::jmax (widest, keyTextWidth (entry.keyText));

        // The widest key text, rounded up and held within 110..240 px.
        return juce::jlimit (110, 240, static_cast<int> (std::ceil (widest)));
    }
} // namespace loom5::ui::shortcutSheetLayout
