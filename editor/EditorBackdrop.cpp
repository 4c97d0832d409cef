/*
 * Paints the editor's backdrop images and drives the accent colours when the space changes.
 * applySpace records the space and the NERIO look. On the first call it sets the accents at once;
 * after that it starts timed transitions and paints an old and a new backdrop to crossfade
 * between. It then renames knobs, sets DECAY's limit and tooltips, and pushes the accents to the
 * children through applyAccentColours. renderBackground layers its glows in a fixed order and
 * finishes with corner shade and grain. updateIntroAnimation fades and slides groups of controls
 * by the intro's progress.
 */
#include "editor/NerioReverbAudioProcessorEditor.h"

#include "editor/AccentColoursForSpace.h"
#include "editor/DecayAsPlayed.h"
#include "editor/SpaceGlow.h"

namespace
{
    // One duration serves all three accent transitions.
    constexpr float transitionMs = 280.0f;
    constexpr std::int32_t plateSpace = 2, nonlinSpace = 6;

    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    /** A radial glow centred in rect, spreading 0.85 of its width past it. */
    void fillSoftGlow (juce::Graphics& g, juce::Rectangle<float> rect, const nerio::ui::GlowColours& c)
    {
        // Example: a rect 224 wide gives e of about 190. The fill is expanded by e on every side,
        // so the whole radius up to the transparent stop lies inside it.
        const auto e = 0.85f * rect.getWidth();
        const auto centre = rect.getCentre();
        juce::ColourGradient gradient (c.mix.withAlpha ((juce::uint8) 18), centre, c.warm.withAlpha ((juce::uint8) 0), centre.translated (e, 0.0f), true);
        gradient.addColour (0.22, c.mix.interpolatedWith (c.warm, 0.3f).withAlpha ((juce::uint8) 11));
        gradient.addColour (0.45, c.mix.interpolatedWith (c.warm, 0.7f).withAlpha ((juce::uint8) 4));
        gradient.addColour (0.7, c.warm.withAlpha ((juce::uint8) 0));
        g.setGradientFill (gradient);
        g.fillRect (rect.expanded (e));
    }
} // namespace

void NerioReverbAudioProcessorEditor::renderBackground (juce::Image& image, juce::Colour primary, juce::Colour third, bool nerio)
{
    // The images are painted again on each space change and every glow is translucent, so old
    // content must be cleared or the glows would pile up.
    image.clear (image.getBounds());
    juce::Graphics g (image);
    // The drawing below uses the editor's own width and height; backdropScale maps them onto the
    // image.
    g.addTransform (juce::AffineTransform::scale (backdropScale));

    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> window { w, h };
    const auto p = nerio::ui::glowColoursFor (primary);

    nerio::ui::GlowProfile room;
    room.wash = 0.03f;
    room.mainGlow = 0.15f;
    room.floorGlow = 0.06f;
    room.floorHueShift = 0.06f;
    room.centreX = 0.5f;
    room.centreY = 0.62f;
    room.innerGlow = 0.11f;
    nerio::ui::drawSpaceGlow (g, window, primary, room, 1.0f);

    if (nerio)
    {
        // The NERIO look: a second, violet light high on the right.
        const auto q = nerio::ui::glowColoursFor (third).mix;
        const juce::Point<float> centre { 0.62f * w, 0.22f * h };
        // The violet light scales with the longer side. Example: 800 by 500 gives m 800, a wide
        // radius of 320 and a core radius of 128.
        const auto m = std::max (w, h);

        juce::ColourGradient wide (q.withAlpha ((juce::uint8) 22), centre, q.withAlpha ((juce::uint8) 0), centre.translated (0.4f * m, 0.0f), true);
        wide.addColour (0.2, q.withAlpha ((juce::uint8) 13));
        wide.addColour (0.4, q.withAlpha ((juce::uint8) 5));
        wide.addColour (0.56, q.withAlpha ((juce::uint8) 3));
        wide.addColour (0.7, q.withAlpha ((juce::uint8) 0));
        g.setGradientFill (wide);
        g.fillRect (window);

        const auto r = 0.16f * m;
        juce::ColourGradient core (q.withAlpha ((juce::uint8) 23), centre, q.withAlpha ((juce::uint8) 0), centre.translated (r, 0.0f), true);
        core.addColour (0.3, q.withAlpha ((juce::uint8) 14));
        core.addColour (0.6, q.withAlpha ((juce::uint8) 5));
        core.addColour (0.85, q.withAlpha ((juce::uint8) 1));
        g.setGradientFill (core);
        // The core is transparent at radius r, so a square of side 2r around its centre, kept
        // inside the window, covers all of it.
        g.fillRect (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre).getIntersection (window));
    }

    nerio::ui::GlowProfile horizon;
    horizon.floorHueShift = 0.06f;
    horizon.horizon = 0.085f;
    horizon.centreX = 0.5f;
    horizon.centreY = 0.3f;
    if (! layout.aboveBar.isEmpty())
        nerio::ui::drawSpaceGlow (g, layout.aboveBar.toFloat(), primary, horizon, 1.0f);
    horizon.horizon = 0.08f;
    const auto meters = layout.meterColumn.toFloat();
    // The meter glow stops 196 scaled units above the column's bottom. The max keeps a shorter
    // column at zero height instead of a negative one.
    nerio::ui::drawSpaceGlow (g, meters.withHeight (std::max (0.0f, meters.getHeight() - 196.0f * layout.scale)), primary, horizon, 1.0f);

    if (lightField != nullptr)
    {
        const auto geometry = lightField->getGeometry();
        // plotArea is in the light field's coordinates; adding its position moves it into the
        // editor's.
        const auto plot = geometry.plotArea + lightField->getPosition().toFloat();
        if (! plot.isEmpty())
        {
            const juce::Graphics::ScopedSaveState state (g);
            // The clip keeps the columns and glows inside the middle area.
            g.reduceClipRegion (layout.middle);
            const auto a = layout.scale;

            // A soft column of light behind each band's node.
            for (const auto frequency : { 67.0f, 245.0f, 693.0f, 2049.0f, 5292.0f, 12000.0f })
            {
                const auto x = geometry.xForFrequency (frequency) + (float) lightField->getX();
                const juce::Rectangle<float> column { x - 34.0f * a, plot.getY() + 4.0f, 68.0f * a, std::max (0.0f, plot.getHeight() - 8.0f) };
                // A horizontal gradient, transparent at both edges of a column 68 scaled units
                // wide centred on the band's x, and brightest at its middle.
                juce::ColourGradient gradient (p.warm.withAlpha ((juce::uint8) 0), column.getX(), 0.0f, p.warm.withAlpha ((juce::uint8) 0), column.getRight(), 0.0f, false);
                const auto side = p.mix.interpolatedWith (p.warm, 0.6f).withAlpha ((juce::uint8) 4);
                gradient.addColour (0.28, side);
                gradient.addColour (0.72, side);
                gradient.addColour (0.5, p.mix.withAlpha ((juce::uint8) 6));
                g.setGradientFill (gradient);
                g.fillRect (column);
            }

            // Two matching glows, each 224 by 62 scaled units, set 18 units in from the plot's
            // left and right edges.
            fillSoftGlow (g, { plot.getX() + 18.0f * a, plot.getY() + 12.0f * a, 224.0f * a, 62.0f * a }, p);
            fillSoftGlow (g, { plot.getRight() - 18.0f * a - 224.0f * a, plot.getY() + 12.0f * a, 224.0f * a, 62.0f * a }, p);

            const juce::Point<float> centre { plot.getCentreX(), plot.getY() + 0.3f * plot.getHeight() };
            // The glow is centred 30 % down the plot, and its radius is half the plot's height.
            juce::ColourGradient top (p.mix.withAlpha ((juce::uint8) 17), centre, p.warm.withAlpha ((juce::uint8) 0), centre.translated (0.5f * plot.getHeight(), 0.0f), true);
            top.addColour (0.22, p.mix.interpolatedWith (p.warm, 0.3f).withAlpha ((juce::uint8) 10));
            top.addColour (0.4, p.mix.interpolatedWith (p.warm, 0.7f).withAlpha ((juce::uint8) 5));
            top.addColour (0.55, p.warm.withAlpha ((juce::uint8) 3));
            top.addColour (0.72, p.warm.withAlpha ((juce::uint8) 0));
            g.setGradientFill (top);
            g.fillRect (plot.withHeight (0.62f * plot.getHeight()));
        }
    }

    // Shade and grain come last so they lie over every glow.
    nerio::ui::drawCornerShade (g, window, 0.14f);
    nerio::ui::drawGrain (g, window, 0.008f);
}

void NerioReverbAudioProcessorEditor::renderNewBackdrop (juce::Colour primary, juce::Colour third, bool nerio)
{
    // These values record what newBackdrop was painted with, so newBackdropIsFinal can compare
    // them with the accents' targets.
    newBackdropPrimary = primary;
    newBackdropThird = third;
    newBackdropNerio = nerio;
    renderBackground (newBackdrop, primary, third, nerio);
    steadyBackgroundValid = false;
}

// False while the new backdrop was painted with colours or a look that are no longer the targets.
bool NerioReverbAudioProcessorEditor::newBackdropIsFinal() const
{
    // The third colour only shows in the NERIO look.
    return newBackdropPrimary == primaryAccent.target && newBackdropNerio == paintedNerioLook
           && (! newBackdropNerio || newBackdropThird == thirdAccent.target);
}

void NerioReverbAudioProcessorEditor::applySpace (std::int32_t space)
{
    // setSpace, setStored and setDisplayMaximum may lead to the editor's deletion, so alive is
    // checked after each one and the method returns before touching members again.
    const juce::Component::SafePointer<NerioReverbAudioProcessorEditor> alive (this);
    const auto previousSpace = appliedSpace;
    const auto previousNerio = nerioLook;
    appliedSpace = space;
    // Only the low three bits count: 7 and 15 give the NERIO look, 6 does not.
    nerioLook = (space & 7) == 7;
    const auto colours = nerio::ui::accentColoursForSpace (space);

    // A negative previous space marks the first call, so the colours jump with no transition.
    if (previousSpace < 0)
    {
        primaryAccent.jumpTo (colours.accent);
        highlightAccent.jumpTo (colours.highlight);
        thirdAccent.jumpTo (colours.secondary);
        paintedNerioLook = nerioLook;
        if (backdropValid)
            renderNewBackdrop (colours.accent, colours.secondary, paintedNerioLook);
    }
    else
    {
        // The colours on screen now are read before startTo, so the old backdrop matches what is
        // shown even mid-transition.
        const auto fromPrimary = primaryAccent.current(), fromThird = thirdAccent.current();
        // Entering NERIO from a look without its violet light: the light grows
        // out of the old accent instead of appearing at once.
        if (nerioLook && ! paintedNerioLook)
            thirdAccent.jumpTo (fromPrimary);
        primaryAccent.startTo (colours.accent, transitionMs);
        highlightAccent.startTo (colours.highlight, transitionMs);
        // Outside NERIO the third accent fades toward the main accent.
        thirdAccent.startTo (nerioLook ? colours.secondary : colours.accent, transitionMs);
        // This stays true while the old or the new space is NERIO, so the violet light is still
        // painted while it fades; nothing here sets it back to false.
        paintedNerioLook = paintedNerioLook || nerioLook || previousNerio;
        accentTransitionPending = true;

        if (backdropValid)
        {
            // The old image gets the colours and look now on screen and the new one gets the
            // targets; the fade restarts at 0.
            renderBackground (oldBackdrop, fromPrimary, fromThird, previousNerio);
            renderNewBackdrop (colours.accent, colours.secondary, nerioLook);
            backdropFadeMs = 0.0f;
            backdropFading = true;
        }
    }

    spaceCard->setSpace (space);
    if (alive == nullptr)
        return;

    bloomKnob->setDisplayName (space == nonlinSpace ? "SLOPE" : "BLOOM");
    bloomKnob->setStored (space == plateSpace, "PLATE does not use the BLOOM control. The value is retained.");
    if (alive == nullptr)
        return;

    sizeKnob->setDisplayName (space == plateSpace ? "ER SIZE" : "SIZE");
    decayKnob->setDisplayName (space == nonlinSpace ? "WINDOW" : "DECAY");
    // For example, 1.2 under NONLIN and 0, no limit, elsewhere.
    decayKnob->setDisplayMaximum (nerio::ui::decayDisplayMaximum (space));
    if (alive == nullptr)
        return;

    const auto decayTip = space == nonlinSpace
                              ? utf8 ("WINDOW \xe2\x80\x94 NONLIN gate length; 0.1\xe2\x80\x93"
                                      "1.2 s, scaled 0.5\xe2\x80\x93"
                                      "2x by SIZE. A longer DECAY from another space is kept and plays as 1.2 s here")
                              : utf8 ("DECAY \xe2\x80\x94 reverb time (RT60); 0.1\xe2\x80\x93"
                                      "60 s. The contour on the display shapes it per band. Double-click resets");
    decayKnob->getSlider().setTooltip (decayTip);
    // While the knob is marked stored, its value entry's tooltip is left alone.
    if (! decayKnob->isStored())
        decayKnob->getValueEntry().setTooltip (decayTip);
    bloomKnob->getSlider().setTooltip (space == nonlinSpace
                                           ? utf8 ("SLOPE \xe2\x80\x94 tail envelope in NONLIN; reverse through gated to natural. DECAY sets the gate time")
                                           : utf8 ("BLOOM \xe2\x80\x94 density build-up; 0\xe2\x80\x93"
                                                   "100 %. Low speaks at once, high swells late like a large hall"));
    // Sets the colours at once, so the controls never keep the previous space's colours.
    applyAccentColours();
}

void NerioReverbAudioProcessorEditor::applyAccentColours()
{
    // These are the accents' current values, not their targets.
    const auto a = primaryAccent.current(), h = highlightAccent.current(), t = thirdAccent.current();
    lookAndFeel.setAccent (a, h);
    spaceSelector->setPillColours (a, h);
    eraSelector->setPillColours (a, h);
    spaceCard->setAccent (a, h);

    for (auto* knob : editorKnobs())
    {
        knob->getValueEntry().setColours (juce::Colour (0xff0b0d11), juce::Colour (0xfff2f5f8), a);
        knob->getValueEntry().repaint();
    }

    lightField->accent = a;
    lightField->accentHighlight = h;
    lightField->accentThird = t;
    lightField->nerioLook = paintedNerioLook;

    // In the NERIO look both meters take a fixed tint instead of the accent.
    const auto meterTint = paintedNerioLook ? juce::Colour (0xff86d4f2) : a;
    inputMeter.setAccent (meterTint);
    outputMeter.setAccent (meterTint);
    repaint();
}

void NerioReverbAudioProcessorEditor::updateIntroAnimation()
{
    const auto place = [this] (juce::Component& c, int group)
    {
        c.setAlpha (intro.groupProgress (group));
        const auto offset = intro.slideOffset (group);
        // Below 0.01 the control gets the identity transform, so a settled control is never left
        // offset by a tiny amount.
        c.setTransform (offset > 0.01f ? juce::AffineTransform::translation (0.0f, offset) : juce::AffineTransform());
    };

    for (auto* c : std::initializer_list<juce::Component*> { spaceSelector.get(), &presetBox, &slotAButton, &slotBButton, &copyButton, &freezeButton, &bypassButton })
        place (*c, 0);
    place (barPanel, 2);
    for (auto* c : std::initializer_list<juce::Component*> { duckKnob.get(), attackKnob.get(), releaseKnob.get(), lowCutKnob.get(), highCutKnob.get(), loToneKnob.get(), hiToneKnob.get() })
        place (*c, 3);
    for (auto* c : std::initializer_list<juce::Component*> { eraSelector.get(), widthKnob.get(), mixKnob.get(), outputKnob.get(), &lockButton, &optionsButton })
        place (*c, 4);
    // The update chip sits in the footer and arrives with it.
    if (updateNoticeHost != nullptr)
        place (updateNoticeHost->getNotice().getStatusText(), 4);

    const auto alpha1 = intro.groupProgress (1);
    inputMeter.setAlpha (alpha1);
    outputMeter.setAlpha (alpha1);

    // The field's fade is the background progress times the meters' group alpha, clamped to 0..1.
    const auto fieldFade = juce::jlimit (0.0f, 1.0f, intro.backgroundProgress() * alpha1);
    const auto overlayFade = juce::jlimit (0.0f, 1.0f, alpha1);
    // Changes of 0.002 or less do not mark the field changed, but the values below are written
    // anyway.
    if (std::abs (fieldFade - lightField->fieldFade) > 0.002f || std::abs (overlayFade - lightField->overlayFade) > 0.002f)
        lightField->markChanged();
    lightField->fieldFade = fieldFade;
    lightField->overlayFade = overlayFade;
}
