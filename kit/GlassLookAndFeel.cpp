/*
 * Implements the glass look. The constructor maps the palette onto framework colour ids, and
 * setAccent re-derives the ids that follow the accent; draw calls read accent and accentHighlight
 * directly. Knob bodies live in slots that are re-rendered only when the size, accent key or scale
 * changes, and each use is stamped from a rising counter. Buttons, combo boxes and focus outlines
 * share one focus mark, the accent at alpha 166. Popup windows go to menuSurroundings after the
 * base class has prepared them.
 */
#include "kit/GlassLookAndFeel.h"

#include "kit/GlassFont.h"
#include "kit/GlassSurfaces.h"
#include "kit/KitMath.h"
#include "kit/Palette.h"

namespace loom5::glass
{
    float readTightValueFontSize (const juce::Slider& slider)
    {
        const auto* tight = slider.getProperties().getVarPointer ("l5TightValue");
        // Only a real bool true selects the tight size; a missing property, or one stored as a
        // number or string, gives 13.5.
        return tight != nullptr && tight->isBool() && static_cast<bool> (*tight) ? 10.5f : 13.5f;
    }

    GlassLookAndFeel::GlassLookAndFeel()
        : juce::LookAndFeel_V4 (juce::LookAndFeel_V4::getDarkColourScheme())
    {
        const auto transparent = juce::Colours::transparentBlack;
        setColour (juce::ResizableWindow::backgroundColourId, palette::window);
        setColour (juce::Label::textColourId, palette::text);
        setColour (juce::Label::textWhenEditingColourId, palette::brightText);
        setColour (juce::Slider::textBoxBackgroundColourId, transparent);
        setColour (juce::Slider::textBoxOutlineColourId, transparent);
        setColour (juce::Slider::textBoxTextColourId, palette::brightText);
        setColour (juce::TextEditor::backgroundColourId, palette::field);
        setColour (juce::TextEditor::outlineColourId, transparent);
        setColour (juce::TextEditor::focusedOutlineColourId, transparent);
        setColour (juce::TextEditor::textColourId, palette::brightText);
        setColour (juce::ComboBox::backgroundColourId, palette::field);
        setColour (juce::ComboBox::outlineColourId, transparent);
        setColour (juce::ComboBox::textColourId, palette::text);
        setColour (juce::ComboBox::arrowColourId, palette::dimText);
        setColour (juce::PopupMenu::backgroundColourId, palette::field);
        setColour (juce::PopupMenu::textColourId, palette::text);

        // The same pair as the member initialisers, set through setAccent so the popup highlight,
        // text highlight and caret colours get their accent values too.
        setAccent (juce::Colour (0xffff4a2b), juce::Colour (0xffff7861));
    }

    GlassLookAndFeel::~GlassLookAndFeel() = default;

    void GlassLookAndFeel::setAccent (juce::Colour newAccent, juce::Colour newHighlight)
    {
        accent = newAccent;
        accentHighlight = newHighlight;
        setColour (juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha ((juce::uint8) 0xe6));
        setColour (juce::PopupMenu::highlightedTextColourId, palette::darkText);
        setColour (juce::TextEditor::highlightColourId, accent.withAlpha ((juce::uint8) 0x59));
        setColour (juce::CaretComponent::caretColourId, accent);
    }

    const juce::Image& GlassLookAndFeel::getKnobImage (int size, float scale)
    {
        // The slot is chosen from the size alone. A slot with the right size but another colour
        // key or scale is re-rendered in place, so an accent or display-scale change re-renders
        // instead of missing forever.
        const auto key = knobColourKey (accent);
        auto& slot = knobImageSlots[(size_t) chooseKnobImageSlot (knobImageSlots, size)];

        // Scales are compared with a tolerance, so float noise in the display scale does not force
        // a re-render.
        const auto hit = slot.size == size && slot.colour == key && ui::approximatelyEqual (slot.scale, scale);
        if (! hit)
        {
            slot.size = size;
            slot.colour = key;
            slot.scale = scale;
            slot.image = renderKnobImage (size, key, scale);
        }

        // Stamped on hits and misses alike, so lastUse always holds the latest use of the slot.
        slot.lastUse = ++knobImageClock;
        return slot.image;
    }

    //==============================================================================
    void GlassLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
    {
        juce::Graphics::ScopedSaveState state (g);
        ScopedDisabledLayer layer (g, ! button.isEnabled());

        // A 2 px inset on each side leaves room for the focus ring outside the body; jmax keeps
        // the sizes at zero for buttons under 4 px.
        const auto w = (float) juce::jmax (button.getWidth() - 4, 0);
        const auto h = (float) juce::jmax (button.getHeight() - 4, 0);

        // A toggled-on button is an accent pill, inset a further 0.6 px; an untoggled one is a
        // neutral panel that reacts to hover and press. Both use radius h / 2, so their ends are
        // fully round.
        if (button.getToggleState())
            drawGlassPill (g, { 2.6f, 2.6f, juce::jmax (w - 1.2f, 0.0f), juce::jmax (h - 1.2f, 0.0f) }, accent, accentHighlight, h / 2.0f, down);
        else
            drawGlassPanel (g, { 2.0f, 2.0f, w, h }, h / 2.0f, highlighted, down);

        if (button.hasKeyboardFocus (false))
        {
            g.setColour (accent.withAlpha ((juce::uint8) 166));
            // The ring spans 0.6 to w + 3.4, which is 1.4 px outside the body's 2 to w + 2 on each
            // side, so its radius grows by the same 1.4 px and stays concentric.
            g.drawRoundedRectangle ({ 0.6f, 0.6f, juce::jmax (w + 2.8f, 0.0f), juce::jmax (h + 2.8f, 0.0f) }, h / 2.0f + 1.4f, 1.2f);
        }
    }

    juce::Font GlassLookAndFeel::getTextButtonFont (juce::TextButton&, int)
    {
        return glassFont (10.5f, true).withExtraKerningFactor (0.08f);
    }

    void GlassLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
    {
        juce::Graphics::ScopedSaveState state (g);
        ScopedDisabledLayer layer (g, ! button.isEnabled());

        g.setFont (getTextButtonFont (button, button.getHeight()));
        // The caption gets a 4 px margin on each side; jmax stops the width going negative on very
        // narrow buttons.
        const auto width = juce::jmax (button.getWidth() - 8, 0);
        const auto height = juce::jmax (button.getHeight(), 0);
        const auto caption = [&] (int y, juce::Colour colour)
        {
            g.setColour (colour);
            g.drawFittedText (button.getButtonText(), 4, y, width, height, juce::Justification::centred, 1);
        };

        if (button.getToggleState())
        {
            // On the accent pill a darker accent copy of the caption is drawn one pixel lower,
            // under the dark text, as a shadow.
            caption (1, accent.darker (0.55f).withAlpha ((juce::uint8) 140));
            caption (0, palette::darkText);
        }
        else
        {
            caption (0, highlighted ? palette::brightText : palette::text);
        }
    }

    juce::Font GlassLookAndFeel::getPopupMenuFont()
    {
        return glassFont (13.0f, false);
    }

    //==============================================================================
    void GlassLookAndFeel::preparePopupMenuWindow (juce::Component& menuWindow)
    {
        juce::LookAndFeel_V4::preparePopupMenuWindow (menuWindow);
        menuSurroundings.menuWindowMade (menuWindow);
    }

    void GlassLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int, juce::ComboBox& box)
    {
        // A 0.8 px inset on every side keeps the panel edge and the focus line inside the
        // component's bounds.
        const auto w = juce::jmax ((float) width - 1.6f, 0.0f);
        const auto h = juce::jmax ((float) height - 1.6f, 0.0f);
        const juce::Rectangle<float> area (0.8f, 0.8f, w, h);

        drawGlassPanel (g, area, 8.0f, box.isMouseOver (false), isButtonDown);

        // true also counts focus on a child, such as the box's editable label.
        if (box.hasKeyboardFocus (true))
        {
            g.setColour (accent.withAlpha ((juce::uint8) 166));
            g.drawRoundedRectangle (area, 8.0f, 1.0f);
        }

        // The chevron sits 14 px in from the right edge and 0.5 px below the middle: for width
        // 100, w is 98.4 and its tip is at x = 85.2.
        const auto ax = 0.8f + w - 14.0f;
        const auto ay = 0.8f + h / 2.0f + 0.5f;
        juce::Path arrow;
        arrow.startNewSubPath (ax - 4.0f, ay - 2.0f);
        arrow.lineTo (ax, ay + 2.5f);
        arrow.lineTo (ax + 4.0f, ay - 2.0f);
        g.setColour (palette::dimText);
        g.strokePath (arrow, roundedStroke (1.6f));
    }

    juce::Font GlassLookAndFeel::getComboBoxFont (juce::ComboBox&)
    {
        return glassFont (10.5f, true).withExtraKerningFactor (0.06f);
    }

    //==============================================================================
    void GlassLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
    {
        // Only a slider's value label gets the glass drawing; every other label keeps the
        // framework's standard label drawing.
        const auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent());
        if (slider == nullptr)
        {
            juce::LookAndFeel_V2::drawLabel (g, label);
            return;
        }

        // While editing, the label's text editor shows the text, so drawing it here as well would
        // double it.
        if (label.isBeingEdited())
            return;

        g.setColour (label.isEnabled() ? palette::brightText : palette::brightText.withAlpha ((juce::uint8) 102));
        g.setFont (glassFont (readTightValueFontSize (*slider), true));
        g.drawFittedText (label.getText(), 0, 0, label.getWidth(), label.getHeight(), label.getJustificationType(), 1);
    }

    juce::Font GlassLookAndFeel::getLabelFont (juce::Label& label)
    {
        // Keeps measuring in step with drawLabel, so a slider label is sized with the same font it
        // is drawn in.
        if (const auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent()))
            return glassFont (readTightValueFontSize (*slider), true);
        return label.getFont();
    }

    juce::Label* GlassLookAndFeel::createSliderTextBox (juce::Slider& slider)
    {
        auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, palette::brightText);
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        // Transparent at rest, so the value sits on the slider's own drawing; the field colour and
        // accent outline show only while editing.
        label->setColour (juce::Label::backgroundWhenEditingColourId, palette::field);
        label->setColour (juce::Label::outlineWhenEditingColourId, accent.withAlpha ((juce::uint8) 153));
        return label;
    }

    //==============================================================================
    std::unique_ptr<juce::FocusOutline> GlassLookAndFeel::createFocusOutlineForComponent (juce::Component& component)
    {
        return makeFocusOutline (component, [] (juce::Component& c)
                                 { return c.getLocalBounds().toFloat(); });
    }

    std::unique_ptr<juce::FocusOutline> GlassLookAndFeel::makeFocusOutline (juce::Component& component, FocusArea area)
    {
        struct Outline : juce::FocusOutline::OutlineWindowProperties
        {
            Outline (juce::Component& c, FocusArea a) : target (&c), areaOf (std::move (a)) {}

            // The outline's window lies over the whole target, so both share
            // their coordinates.
            juce::Rectangle<int> getOutlineBounds (juce::Component& c) override { return c.getScreenBounds(); }

            void drawOutline (juce::Graphics& g, int width, int height) override
            {
                // The look is asked at each paint: it may have changed its
                // accent, and the outline must never keep a look alive.
                auto* look = target != nullptr ? dynamic_cast<GlassLookAndFeel*> (&target->getLookAndFeel()) : nullptr;
                if (look == nullptr)
                    return;

                // The area is clipped to the outline window and pulled in 1 px so the 1.2 px line
                // stays inside it. A 40×20 window with the whole bounds gives a 38×18 rectangle.
                const auto r = areaOf (*target).getIntersection ({ (float) width, (float) height }).reduced (1.0f);
                if (r.isEmpty())
                    return;

                // The same mark as a focused button's or combo box's.
                g.setColour (look->accent.withAlpha ((juce::uint8) 166));
                g.drawRoundedRectangle (r, 4.0f, 1.2f);
            }

            // A SafePointer: if the target is deleted first, target reads null and drawOutline
            // draws nothing.
            juce::Component::SafePointer<juce::Component> target;
            FocusArea areaOf;
        };

        return std::make_unique<juce::FocusOutline> (std::make_unique<Outline> (component, std::move (area)));
    }
} // namespace loom5::glass
