/*
 * Tests for GlassLookAndFeel that render real JUCE controls into component snapshots and check
 * pixels, and that read the look's knob image slots and label fonts directly. Each test attaches a
 * look to a control through Styled, paints it, and samples points whose positions follow from the
 * control's bounds and rotary or pill geometry. isAccentRed is a coarse test for a strongly red
 * pixel, so it tells the accent apart from the dark greys around it. SlotProbe makes the look's
 * cache visible, so a test can see which body sizes and scales a paint asked for.
 */
#include "kit/GlassLookAndFeel.h"

#include "kit/GlassSurfaces.h"
#include "kit/Palette.h"

#include <gtest/gtest.h>

using namespace loom5::glass;

namespace
{
    // Derives from the look only to reach knobImageSlots. holdsSize compares scale exactly, so it
    // must be given the same float the snapshot used, such as 1.0f or 2.0f.
    struct SlotProbe : GlassLookAndFeel
    {
        bool holdsSize (int size, float scale) const
        {
            return std::any_of (knobImageSlots.begin(), knobImageSlots.end(), [=] (const KnobImageSlot& s)
                                { return s.size == size && s.scale == scale; });
        }
    };

    /** A control drawn by the look, with the look removed before it goes. */
    template <typename Control>
    struct Styled : Control
    {
        explicit Styled (juce::LookAndFeel& look, juce::Rectangle<int> bounds)
        {
            this->setLookAndFeel (&look);
            this->setBounds (bounds);
        }
        ~Styled() override { this->setLookAndFeel (nullptr); }
    };

    // Red must be above 180 and beat green and blue by more than 60 each. For example, 0xffff4a2b
    // (255, 74, 43) passes, while a grey such as (90, 90, 95) fails on every test.
    bool isAccentRed (juce::Colour c) { return c.getRed() > 180 && c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 60; }
} // namespace

TEST (GlassLookAndFeel, KnobValueArcShowsOnlyAboveTheMinimum)
{
    GlassLookAndFeel look;
    Styled<juce::Slider> knob (look, { 0, 0, 100, 100 });
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setRange (0.0, 1.0);
    // The arc runs from 1.25π to 2.75π, a 1.5π span. The value 0.5 maps to 2π, which lies straight
    // above the centre, because JUCE measures angles clockwise from twelve o'clock.
    knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);

    // The arc at the three o'clock point, half way round: square of 88 at
    // (6, 6), centre (50, 50), arc radius 39.5.
    const auto arcPixel = [&] (double value)
    {
        knob.setValue (value, juce::dontSendNotification);
        // y = 50 - 39 = 11, inside the stroke centred on radius 39.5. A value of 0.004 draws only
        // about 0.006π of arc and stops far short of this point. Values of 0.6 and 1.0 pass it.
        return knob.createComponentSnapshot (knob.getLocalBounds()).getPixelAt (50, 50 - 39);
    };
    EXPECT_FALSE (isAccentRed (arcPixel (0.0)));
    EXPECT_FALSE (isAccentRed (arcPixel (0.004)));
    EXPECT_TRUE (isAccentRed (arcPixel (0.6)));
    EXPECT_TRUE (isAccentRed (arcPixel (1.0)));
}

TEST (GlassLookAndFeel, DisabledControlsDrawAtTheDisabledOpacity)
{
    GlassLookAndFeel look;
    // The parent exists so that the button can be disabled through its ancestor:
    // Component::isEnabled also checks the parents.
    juce::Component parent;
    parent.setBounds (0, 0, 200, 100);
    Styled<juce::TextButton> button (look, { 0, 0, 120, 30 });
    parent.addAndMakeVisible (button);
    button.setButtonText ("OK");

    const auto alphaAt = [&]
    { return button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (20, 15).getAlpha(); };
    const auto enabled = alphaAt();
    EXPECT_EQ (enabled, 255);

    // Through a disabled parent as well as directly.
    parent.setEnabled (false);
    // The 1.5 tolerance covers rounding the scaled alpha to a whole channel value.
    EXPECT_NEAR (alphaAt(), disabledOpacity * 255.0f, 1.5f);
    // The parent is re-enabled first, so the second check sees only the button's own flag.
    parent.setEnabled (true);
    button.setEnabled (false);
    EXPECT_NEAR (alphaAt(), disabledOpacity * 255.0f, 1.5f);
}

TEST (GlassLookAndFeel, ToggledButtonIsAnAccentPillWithADarkCaption)
{
    GlassLookAndFeel look;
    Styled<juce::TextButton> button (look, { 0, 0, 120, 30 });
    button.setClickingTogglesState (true);
    button.setToggleState (true, juce::dontSendNotification);
    const auto image = button.createComponentSnapshot (button.getLocalBounds());
    // This point lies inside the toggled pill's body, where the accent fill shows.
    EXPECT_TRUE (isAccentRed (image.getPixelAt (10, 18)));

    // setAccent changes more than the drawing. The popup highlight then takes the first colour at
    // alpha 0xe6, and the caret takes it fully opaque.
    look.setAccent (juce::Colour (0xff2b8cff), juce::Colour (0xff61a8ff));
    const auto blue = button.createComponentSnapshot (button.getLocalBounds()).getPixelAt (10, 18);
    EXPECT_GT (blue.getBlue(), blue.getRed() + 60);
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xe62b8cff));
    EXPECT_EQ (look.findColour (juce::CaretComponent::caretColourId), juce::Colour (0xff2b8cff));
}

TEST (GlassLookAndFeel, BodyAndThumbImagesOfClampedSizesAtThePixelScale)
{
    SlotProbe look;

    // A rotary area under 12 px still asks for a 10 px body.
    Styled<juce::Slider> tiny (look, { 0, 0, 10, 10 });
    tiny.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    tiny.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    tiny.createComponentSnapshot (tiny.getLocalBounds());
    // A 10 by 10 rotary area gives a 10 px body at scale 1. The same look is reused below, so
    // later checks only ask that their slot exists among the others.
    EXPECT_TRUE (look.holdsSize (10, 1.0f));

    // Thumbs are the cross size less 4, within 12..20, at the snapshot's scale.
    Styled<juce::Slider> wide (look, { 0, 0, 200, 40 });
    wide.setSliderStyle (juce::Slider::LinearHorizontal);
    wide.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    wide.createComponentSnapshot (wide.getLocalBounds(), true, 2.0f);
    // The cross size is 40, less 4 gives 36, which is clamped down to 20. It is keyed at the
    // snapshot scale of 2.
    EXPECT_TRUE (look.holdsSize (20, 2.0f));

    Styled<juce::Slider> narrow (look, { 0, 0, 14, 200 });
    narrow.setSliderStyle (juce::Slider::LinearVertical);
    narrow.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    narrow.createComponentSnapshot (narrow.getLocalBounds());
    // The cross size is 14, less 4 gives 10, which is raised to the lower bound of 12.
    EXPECT_TRUE (look.holdsSize (12, 1.0f));
}

TEST (GlassLookAndFeel, SliderValueLabelFontFollowsTheTightProperty)
{
    GlassLookAndFeel look;
    for (const auto tight : { false, true })
    {
        Styled<juce::Slider> slider (look, { 0, 0, 80, 100 });
        if (tight)
            slider.getProperties().set ("l5TightValue", true);
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);

        // Keeps the last Label child, which is the value box that TextBoxBelow creates. ASSERT_NE
        // stops the test if there is none.
        juce::Label* valueLabel = nullptr;
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                valueLabel = label;
        ASSERT_NE (valueLabel, nullptr);
        // Setting the "l5TightValue" property on the slider switches its value label from 13.5 to
        // 10.5 in height, and the label stays centred either way.
        EXPECT_EQ (look.getLabelFont (*valueLabel).getHeight(), tight ? 10.5f : 13.5f);
        EXPECT_EQ (valueLabel->getJustificationType(), juce::Justification::centred);
    }

    // A label outside a slider keeps its own font.
    juce::Label plain;
    plain.setFont (juce::Font (21.0f));
    EXPECT_EQ (look.getLabelFont (plain).getHeight(), 21.0f);
}
