/*
 * Paints the editor's own surface: a backdrop image cached at the display's pixel scale, the band
 * separators, the header logo and title, the strip divider, the footer logo, and the bar panel's
 * predelay sync row. paint recreates both backdrop images when they are invalid or when the scale
 * or size changed. When no fade is in progress, it draws one composed opaque picture. Otherwise it
 * composes the window fill, the middle band and the possibly crossfading backdrops each time.
 * Intro group progress fades the header and footer in, and the logo is decoded once per process
 * and shared.
 */
#include "editor/NerioReverbAudioProcessorEditor.h"

#include "editor/CachedImage.h"
#include "editor/EaseOutCurve.h"
#include "kit/GlassFont.h"
#include "kit/Palette.h"

#include <NerioResources.h>

#include <cmath>

namespace
{
    namespace palette = loom5::glass::palette;

    /** The display scale a backdrop or a panel body is rendered at: the
        context's physical pixel scale, never below 1 nor above 3. */
    float renderScaleOf (const juce::Graphics& g)
    {
        return juce::jlimit (1.0f, 3.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    }

    juce::Rectangle<int> renderSizeFor (juce::Rectangle<int> bounds, float scale)
    {
        // Rounded up so the image covers every physical pixel, and at least 1 per side so an empty
        // editor still gets a usable image; e.g. 301 x 200 at scale 1.5 gives 452 x 300.
        return { std::max (1, (int) std::ceil ((float) bounds.getWidth() * scale)), std::max (1, (int) std::ceil ((float) bounds.getHeight() * scale)) };
    }
} // namespace

const juce::Image& NerioReverbAudioProcessorEditor::logo()
{
    // Decoded once for the whole process, as a software image every window can draw.
    static const juce::Image image = []
    {
        const auto decoded = juce::ImageFileFormat::loadFrom (NerioResources::NerioLogo_png, (size_t) NerioResources::NerioLogo_pngSize);
        // A failed decode yields an invalid image, and every logo drawing path checks isValid and
        // then draws nothing.
        return decoded.isValid() ? juce::SoftwareImageType().convert (decoded.convertedToFormat (juce::Image::ARGB)) : juce::Image();
    }();
    return image;
}

void NerioReverbAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto scale = renderScaleOf (g);
    const auto wanted = renderSizeFor (getLocalBounds(), scale);
    // Both images are recreated together so the old and the new match in size for a crossfade; the
    // new one is rendered in the colours the transitions have reached by now.
    if (! backdropValid || ! juce::approximatelyEqual (backdropScale, scale) || newBackdrop.getBounds() != wanted)
    {
        backdropScale = scale;
        oldBackdrop = juce::Image (juce::Image::ARGB, wanted.getWidth(), wanted.getHeight(), true);
        newBackdrop = juce::Image (juce::Image::ARGB, wanted.getWidth(), wanted.getHeight(), true);
        // A fade in progress is abandoned because the old image has just been cleared.
        backdropFading = false;
        backdropValid = true;
        renderNewBackdrop (primaryAccent.current(), thirdAccent.current(), paintedNerioLook);
    }

    const auto b = intro.backgroundProgress();
    // The cached picture is used only once the intro has fully faded the backdrop in and no
    // crossfade is running.
    if (backdropValid && ! backdropFading && b >= 1.0f)
    {
        // Between transitions the background is one opaque picture: a copy per
        // frame where the light field moves, instead of two fills and a blend.
        if (! steadyBackgroundValid)
        {
            // RGB and not cleared: paintBackground first fills the whole image with the window
            // colour, so the result is opaque.
            steadyBackground = juce::Image (juce::Image::RGB, newBackdrop.getWidth(), newBackdrop.getHeight(), false);
            juce::Graphics composed (steadyBackground);
            // The scale transform lets paintBackground draw in logical coordinates onto the
            // physically sized image.
            composed.addTransform (juce::AffineTransform::scale (backdropScale));
            paintBackground (composed, b);
            steadyBackgroundValid = true;
        }
        nerio::ui::drawCachedImage (g, steadyBackground, backdropScale);
    }
    else
        paintBackground (g, b);

    // Separators under the header, above the strip and above the footer.
    if (getWidth() > 0)
        for (const auto y : { layout.header.getBottom(), layout.strip.getY(), layout.footer.getY() })
        {
            // A dark rim line with a faint light line just below it forms each separator.
            g.setColour (palette::rim.withAlpha ((juce::uint8) 230));
            g.fillRect (0, y, getWidth(), 1);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 14));
            g.fillRect (0, y + 1, getWidth(), 1);
        }

    // Header: logo and title, fading in with the header's group. A repaint of
    // the light field alone leaves out the header and the footer: text and a
    // resampled logo cost the renderer even where the clip throws them away.
    const auto a = layout.scale;
    if (g.clipRegionIntersects (layout.header))
    {
        const auto g0 = intro.groupProgress (0);
        const auto header = layout.header.toFloat().withTrimmedLeft (14.0f * a).reduced (0.0f, 8.0f * a);
        auto titleX = header.getX();
        if (const auto& image = logo(); image.isValid() && g0 > 0.001f)
        {
            const auto logoHeight = std::min (header.getHeight(), 22.0f * a);
            // The logo keeps its aspect at the chosen height; e.g. a 400 x 100 image drawn 22 px
            // high is 88 px wide.
            const auto logoWidth = (float) image.getWidth() * logoHeight / (float) image.getHeight();
            g.setOpacity (0.9f * g0);
            drawLogo (g, { header.getX(), header.getCentreY() - logoHeight / 2.0f, logoWidth, logoHeight }, juce::Justification::centredLeft);
            g.setOpacity (1.0f);
            titleX += logoWidth + 10.0f * a;
        }

        auto font = loom5::glass::glassFont (10.0f * a, true);
        font.setExtraKerningFactor (0.28f);
        g.setFont (font);
        g.setColour (palette::dimText.withAlpha ((juce::uint8) juce::roundToInt (255.0f * g0)));
        // The title gets what remains of the 224 design pixels the layout reserves before the
        // space selector, less 6 px, and never a negative width.
        const auto titleWidth = std::max (0.0f, 224.0f * a - (titleX - header.getX()) - 6.0f);
        g.drawText ("NERIO REVERB", juce::Rectangle<float> (titleX, header.getY(), titleWidth, header.getHeight()), juce::Justification::centredLeft, true);
    }

    // The strip's divider after its third column.
    {
        const auto& strip = layout.strip;
        // The x after three of the seven columns, in integer arithmetic: a 1100 px strip gives
        // 3300 / 7 = 471.
        const auto x = strip.getX() + strip.getWidth() * 3 / 7;
        // Drawn only when the strip is taller than 20 px, leaving 10 px clear at each end.
        if (const auto top = strip.getY() + 10, bottom = strip.getBottom() - 10; bottom > top)
        {
            g.setColour (juce::Colour (0xff1a1e25));
            g.fillRect (x, top, 1, bottom - top);
        }
    }

    // Footer logo in the slot the layout keeps free at the right.
    const auto g4 = intro.groupProgress (4);
    if (intro.phase != 1 && g4 > 0.001f && g.clipRegionIntersects (layout.footer))
    {
        auto slot = layout.footerLogoSlot.toFloat();
        slot.removeFromLeft (std::min (slot.getWidth(), 6.0f * a));
        // The logo area is the slot less a left gap, with 6 design pixels off the footer's top and
        // bottom, its height never below zero.
        const auto area = juce::Rectangle<float> (slot.getX(), (float) layout.footer.getY() + 6.0f * a, slot.getWidth(), std::max (0.0f, (float) layout.footer.getHeight() - 12.0f * a));
        g.setOpacity (0.9f * g4);
        drawLogo (g, area, juce::Justification::centredRight);
        g.setOpacity (1.0f);
    }
}

void NerioReverbAudioProcessorEditor::paintBackground (juce::Graphics& g, float backdropAlpha)
{
    g.fillAll (palette::window);
    g.setColour (palette::darkText);
    // The middle band is filled with its own colour before the backdrop is blended over it.
    g.fillRect (layout.middle);

    const auto b = backdropAlpha;
    if (backdropValid && b > 0.001f)
    {
        if (backdropFading)
        {
            // d is the eased share of the 280 ms fade done so far; the old backdrop fades out as
            // the new one fades in, both scaled by the intro's backdrop alpha.
            const auto d = nerio::ui::easeOutCurve (backdropFadeMs / 280.0f);
            g.setOpacity ((1.0f - d) * b);
            nerio::ui::drawCachedImage (g, oldBackdrop, backdropScale);
            g.setOpacity (d * b);
            nerio::ui::drawCachedImage (g, newBackdrop, backdropScale);
        }
        else
        {
            g.setOpacity (b);
            nerio::ui::drawCachedImage (g, newBackdrop, backdropScale);
        }
        // Resets the opacity so later drawing in paint is not faded.
        g.setOpacity (1.0f);
    }
}

void NerioReverbAudioProcessorEditor::drawLogo (juce::Graphics& g, juce::Rectangle<float> area, juce::Justification justification)
{
    const auto& image = logo();
    if (! image.isValid() || area.isEmpty())
        return;

    // Fits the whole image in area at its own aspect using the smaller ratio; e.g. a 400 x 100
    // logo in 90 x 50 uses min (0.5, 0.225) = 0.225, giving 90 x 22.5.
    const auto d = std::min (area.getHeight() / (float) image.getHeight(), area.getWidth() / (float) image.getWidth());
    const auto w = (float) image.getWidth() * d, h = (float) image.getHeight() * d;
    // Without a left or right flag the logo is centred horizontally, and likewise vertically
    // without top or bottom.
    const auto x = justification.testFlags (juce::Justification::left)    ? area.getX()
                   : justification.testFlags (juce::Justification::right) ? area.getRight() - w
                                                                          : area.getCentreX() - w / 2.0f;
    const auto y = justification.testFlags (juce::Justification::top)      ? area.getY()
                   : justification.testFlags (juce::Justification::bottom) ? area.getBottom() - h
                                                                           : area.getCentreY() - h / 2.0f;

    // The saved state restores the previous resampling quality after the draw.
    const juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, { x, y, w, h });
}

void NerioReverbAudioProcessorEditor::paintSyncReadout (juce::Graphics& g)
{
    const auto a = layout.scale;
    const auto& row = layout.syncReadout;
    // The font grows with the layout scale but never drops below 9.5 px.
    auto font = loom5::glass::glassFont (std::max (10.5f * a, 9.5f), true);

    font.setExtraKerningFactor (0.08f);
    g.setFont (font);
    g.setColour (palette::text);
    g.drawText ("PREDELAY SYNC", row.withWidth (layout.px (104)), juce::Justification::centredLeft, false);

    font.setExtraKerningFactor (0.0f);
    g.setFont (font);
    // The waiting message is drawn brighter than the active or free readouts.
    g.setColour (syncReadoutWaiting ? palette::brightText : palette::dimText);
    // The value starts 230 design pixels into the row, to the right of the sync box the layout
    // places from 120 to 240.
    g.drawText (syncReadoutText, row.withTrimmedLeft (layout.px (230)), juce::Justification::centredRight, false);
}
