/*
 * Draws a full-window overlay: a dimmed backdrop, a centred glass card with a title and a footer
 * line, and a viewport that scrolls the list of sections and rows. resized takes the card,
 * viewport, list size and key column width from shortcutSheetLayout, computed from the entries.
 * setEntries lays out again only once the sheet has a size. parentSizeChanged keeps the sheet
 * covering its parent. Escape and clicks outside the card both go through dismiss, which hides the
 * sheet before calling onDismiss.
 */
#include "kit/ShortcutSheet.h"

#include "kit/GlassFont.h"
#include "kit/GlassSurfaces.h"
#include "kit/Palette.h"
#include "kit/ShortcutSheetLayout.h"

namespace loom5::ui
{
    namespace layout = shortcutSheetLayout;
    namespace palette = loom5::glass::palette;
    using loom5::glass::glassFont;

    namespace
    {
        // The thin line that runs from each section heading to the list's right edge.
        const juce::Colour headingRule { 0xff1a1e25 };

        // A cap 17 px tall centred on centreY. Its 1 px rim sits half a pixel inside the fill, and
        // the rim width is held at zero or more for caps under 1 px wide.
        void drawKeyCap (juce::Graphics& g, const juce::String& token, float x, float centreY, float width)
        {
            const juce::Rectangle<float> box { x, centreY - 8.5f, width, 17.0f };
            g.setColour (palette::field);
            g.fillRoundedRectangle (box, 4.0f);
            g.setColour (palette::rim);
            g.drawRoundedRectangle ({ x + 0.5f, centreY - 8.0f, juce::jmax (width - 1.0f, 0.0f), 16.0f }, 4.0f, 1.0f);
            g.setColour (palette::text);
            g.setFont (layout::keyCapFont());
            g.drawText (token, box, juce::Justification::centred, false);
        }
    } // namespace

    ShortcutSheet::ShortcutSheet()
    {
        setTitle ("Keyboard shortcuts");
        setDescription ("The plugin's shortcut and gesture guide");
        setTooltip (juce::String::fromUTF8 ("KEYBOARD SHORTCUTS \xe2\x80\x94 gesture and key guide; Esc or click outside closes"));
        setWantsKeyboardFocus (true);

        // The viewport does not own the list, which is a member. The destructor detaches it
        // because list, declared after viewport, is destroyed first.
        viewport.setViewedComponent (&list, false);
        // Vertical bar only: listWidth leaves room for this bar, so the rows never need to scroll
        // sideways.
        viewport.setScrollBarsShown (true, false);
        viewport.setScrollBarThickness (layout::scrollbarThickness);
        auto& bar = viewport.getVerticalScrollBar();
        bar.setColour (juce::ScrollBar::thumbColourId, palette::tick);
        bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
        bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (viewport);
    }

    ShortcutSheet::~ShortcutSheet()
    {
        viewport.setViewedComponent (nullptr, false);
    }

    void ShortcutSheet::setEntries (const std::vector<Entry>& entries)
    {
        list.entries = entries;
        // Before the first size there is no card to fit; the first resized call lays out the new
        // rows.
        if (getWidth() > 0)
            resized();
    }

    void ShortcutSheet::dismiss()
    {
        setVisible (false);
        if (onDismiss)
            onDismiss();
    }

    void ShortcutSheet::parentSizeChanged()
    {
        if (auto* parent = getParentComponent())
            setBounds (0, 0, parent->getWidth(), parent->getHeight());
    }

    void ShortcutSheet::resized()
    {
        // The list height comes first because the card grows with it, up to 80% of the sheet's
        // height. The list keeps its x and y, which the viewport sets while scrolling, so a
        // re-layout does not jump the scroll position.
        const auto listHeight = list.contentHeight();
        card = layout::cardBounds (getWidth(), getHeight(), listHeight);
        viewport.setBounds (layout::viewportBounds (card));
        list.keyColumnWidth = layout::keyColumnWidth (list.entries);
        list.setBounds (list.getX(), list.getY(), layout::listWidth (card), listHeight);
    }

    void ShortcutSheet::paint (juce::Graphics& g)
    {
        // Alpha 140 of 255 dims whatever the owner drew beneath.
        g.fillAll (juce::Colours::black.withAlpha (static_cast<juce::uint8> (140)));

        const auto c = card.toFloat();
        juce::Path cardPath;
        cardPath.addRoundedRectangle (c, 10.0f);

        // The shadow is drawn before the card, so only the part outside the card shows.
        juce::DropShadow (juce::Colours::black.withAlpha (static_cast<juce::uint8> (128)), 22, { 0, 8 }).drawForPath (g, cardPath);

        // The last rectangle is a 1 px strip just inside the card's top edge, 6 px in from each
        // side.
        loom5::glass::drawGlassCard (g, c, 10.0f, { c.getX() + 6.0f, c.getY() + 0.8f, c.getWidth() - 12.0f, 1.0f });

        // 22 px margins on each side, the same inset the viewport gets.
        const auto textWidth = juce::jmax (card.getWidth() - 44, 0);
        g.setColour (palette::dimText);
        g.setFont (glassFont (11.0f, true).withExtraKerningFactor (0.22f));
        // The title sits in the band above the viewport, which starts 40 px down: 14 px top
        // margin, 26 px tall. The clamps keep it from going negative on very short cards.
        g.drawText ("KEYBOARD SHORTCUTS",
                    juce::Rectangle<int> { card.getX() + 22, card.getY() + 14, textWidth, juce::jmax (juce::jmin (card.getHeight(), 40) - 14, 0) },
                    juce::Justification::centredLeft,
                    true);

        // The footer fills the card's last 32 px, the band below the viewport, whose height is the
        // card's less 72 (40 above, 32 below).
        const auto m = juce::jmin (card.getHeight(), 32);
        g.setColour (palette::tick);
        g.setFont (glassFont (9.5f, true).withExtraKerningFactor (0.1f));
        g.drawText ("ESC OR CLICK OUTSIDE TO CLOSE",
                    juce::Rectangle<int> { card.getX() + 22, card.getBottom() - m, textWidth, juce::jmax (m - 14, 0) },
                    juce::Justification::centredLeft,
                    true);
    }

    bool ShortcutSheet::keyPressed (const juce::KeyPress& key)
    {
        // KeyPress equality also compares modifiers, so only a bare Escape closes. Any other key
        // returns false and travels on to the parent.
        if (key != juce::KeyPress (juce::KeyPress::escapeKey))
            return false;

        dismiss();
        return true;
    }

    void ShortcutSheet::mouseDown (const juce::MouseEvent& event)
    {
        // Clicks inside the card that miss the viewport land here and are ignored; only a backdrop
        // click closes.
        if (! card.contains (event.getPosition()))
            dismiss();
    }

    int ShortcutSheet::ListComponent::contentHeight() const
    {
        return layout::contentHeight (entries);
    }

    // Walks the rows with the same heading test and spacing as shortcutSheetLayout::contentHeight,
    // so the painted rows fill exactly the height the list was given. A change to one must be made
    // in the other.
    void ShortcutSheet::ListComponent::paint (juce::Graphics& g)
    {
        const auto w = static_cast<float> (getWidth());
        const auto words = layout::wordFont();
        juce::String heading;
        float y = 0.0f;

        for (const auto& entry : entries)
        {
            // A heading is drawn whenever the section differs from the previous row's, so each
            // section's rows must be adjacent. Because heading starts empty, leading rows with an
            // empty section get no heading.
            if (entry.section != heading)
            {
                heading = entry.section;
                if (y > 0.0f)
                    y += static_cast<float> (layout::headingGap);

                const auto font = layout::headingFont();
                const auto text = heading.toUpperCase();
                // The heading box is held to the list width. The rule after it is drawn only when
                // more than 1 px remains past the 8 px gap.
                const auto hw = juce::jmin (w, font.getStringWidthFloat (text) + 2.0f);
                g.setColour (palette::dimText);
                g.setFont (font);
                g.drawText (text, juce::Rectangle<float> { 0.0f, y, hw, 24.0f }, juce::Justification::centredLeft, true);

                const auto gap = juce::jmin (w - hw, 8.0f);
                if (w - hw - gap > 1.0f)
                {
                    g.setColour (headingRule);
                    g.fillRect (juce::Rectangle<float> { hw + gap, y + 11.5f, w - hw - gap, 1.0f });
                }
                y += static_cast<float> (layout::headingHeight);
            }

            float x = 0.0f;
            const auto centreY = y + 12.0f;
            // "SHIFT + drag" splits into the cap "SHIFT" and the plain words "+" and "drag". Each
            // token advances by its width plus 4 px, the same sum keyTextWidth measures for the
            // key column.
            for (const auto& token : layout::keyTokens (entry.keyText))
            {
                if (layout::isWordToken (token))
                {
                    const auto width = words.getStringWidthFloat (token);
                    g.setColour (palette::dimText);
                    g.setFont (words);
                    g.drawText (token, juce::Rectangle<float> { x, y, width + 2.0f, 25.0f }, juce::Justification::centredLeft, false);
                    x += width + 4.0f;
                }
                else
                {
                    const auto width = layout::keyCapWidth (token);
                    drawKeyCap (g, token, x, centreY, width);
                    x += width + 4.0f;
                }
            }

            // The description starts 14 px past the key column. That column is held to 110..240
            // px, so it does not widen for key text beyond 240 px.
            const auto descriptionX = static_cast<float> (keyColumnWidth + 14);
            g.setColour (palette::text);
            g.setFont (layout::descriptionFont());
            g.drawText (entry.description,
                        juce::Rectangle<float> { descriptionX, y, juce::jmax (w - descriptionX, 0.0f), 25.0f },
                        juce::Justification::centredLeft,
                        true);

            y += static_cast<float> (layout::rowHeight);
        }
    }
} // namespace loom5::ui
