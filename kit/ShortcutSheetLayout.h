#pragma once

#include "kit/ShortcutRegistry.h"

#include <juce_graphics/juce_graphics.h>

namespace loom5::ui::shortcutSheetLayout
{
    /** Heights of the list's rows. */
    inline constexpr int rowHeight = 25;
    inline constexpr int headingHeight = 24;
    inline constexpr int headingGap = 10;
    inline constexpr int scrollbarThickness = 8;

    /** A key text's tokens, split at single spaces (two spaces make an empty token). */
    juce::StringArray keyTokens (const juce::String& keyText);

    /** Words are drawn as plain text, every other token as a key cap: a word
        is empty, exactly "+", or holds a lower-case ASCII letter. */
    bool isWordToken (const juce::String& token);

    juce::Font wordFont();
    juce::Font keyCapFont();
    juce::Font headingFont();
    juce::Font descriptionFont();

    /** Width of a key cap's rounded box: its text plus 12 px. */
    float keyCapWidth (const juce::String& token);

    /** Width that a key text takes, every token followed by a 4 px gap. */
    float keyTextWidth (const juce::String& keyText);

    /** Height of the whole list: heading rows where the section changes
        (24 px first, 34 px after rows), 25 px per row, 4 px at the end. */
    int contentHeight (const std::vector<ShortcutEntry>& entries);

    /** The centred card in a sheet of the given size: at most 620 wide and 80 %
        high, at least 280 by 97 (it may then overhang a tiny sheet). */
    juce::Rectangle<int> cardBounds (int sheetWidth, int sheetHeight, int listHeight);

    /** The scrolling list's viewport inside the card. */
    juce::Rectangle<int> viewportBounds (juce::Rectangle<int> card);

    /** Width of the list inside a viewport of the card's width, never below 50. */
    int listWidth (juce::Rectangle<int> card);

    /** The widest key text, rounded up and held to 110..240 px. */
    int keyColumnWidth (const std::vector<ShortcutEntry>& entries);
} // namespace loom5::ui::shortcutSheetLayout
