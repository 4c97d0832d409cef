/*
 * Implements a segmented selector bound to a host parameter. The parameter's value, rounded and
 * clamped, picks the selected segment, and clicks, the wheel and arrow keys send a new index back
 * through the attachment as complete gestures. A pill highlight glides toward the selected segment
 * each time advanceAnimation is called, while label colours follow the selection at once.
 * selectorSegmentAt maps a point to a segment with the caption band excluded, and paint divides
 * the same area into equal cells.
 */
#include "kit/SegmentSelector.h"

#include "kit/GlassFont.h"
#include "kit/GlassSurfaces.h"
#include "kit/KitMath.h"
#include "kit/Palette.h"

#include <cmath>

namespace loom5::glass
{
    namespace
    {
        constexpr float captionHeight = 15.0f;
        constexpr float captionGap = 2.0f;
        // A click just below the caption text still counts as the caption.
        constexpr int captionHitHeight = 17;
    } // namespace

    // Returns -1 outside the component or in the caption band, else the cell along the axis.
    // Example: horizontal, width 300, count 3, x 150 gives fraction 0.5, then 3 × 0.5 = 1.5,
    // truncated to segment 1. A count of zero is multiplied as one and clamped to 0.
    int selectorSegmentAt (int x, int y, int width, int height, int count, bool vertical, bool hasCaption) noexcept
    {
        // c never exceeds the height, and when it equals the height every y is rejected, so
        // (height - c) below is never zero.
        const auto c = hasCaption ? juce::jmin (height, captionHitHeight) : 0;
        if (x < 0 || y < c || x >= width || y >= height)
            return -1;

        const auto fraction = vertical ? (double) (y - c) / (double) (height - c) : (double) x / (double) width;
        const auto t = juce::jmax (0, (int) ((double) juce::jmax (count, 1) * fraction));
        return juce::jmin (t, juce::jmax (count - 1, 0));
    }

    SegmentSelector::SegmentSelector (juce::RangedAudioParameter& parameter, const juce::StringArray& segmentLabels, bool isVertical, const juce::String& captionText)
        : labels (segmentLabels),
          vertical (isVertical),
          caption (captionText),
          attachment (
              parameter, [this] (float value)
              { parameterChanged (value); },
              nullptr)
    {
        setTitle (caption.isNotEmpty() ? caption : juce::String ("Selector"));
        const auto joined = labels.joinIntoString (", ");
        if (joined.isNotEmpty())
            setDescription (joined);
        setWantsKeyboardFocus (true);

        // sendInitialUpdate runs parameterChanged, so selected already holds the parameter's
        // segment when shownPosition copies it.
        attachment.sendInitialUpdate();
        // A new selector shows its cell at once, without a glide.
        shownPosition = (float) selected;
    }

    SegmentSelector::~SegmentSelector() = default;

    void SegmentSelector::setPillColours (juce::Colour pill, juce::Colour highlight)
    {
        pillColour = pill;
        pillHighlight = highlight;
        repaint();
    }

    void SegmentSelector::parameterChanged (float value)
    {
        // Out-of-range values select an end segment. shownPosition is left as it is, so the pill
        // glides to the new segment.
        selected = (int) juce::jlimit (0L, (long) lastIndex(), ui::roundHalfAway ((double) value));
        repaint();
    }

    void SegmentSelector::advanceAnimation()
    {
        // About a third of the remaining distance per frame; it stops close
        // by rather than snapping.
        const auto remaining = (float) selected - shownPosition;
        // Example: selected 2 and shownPosition 0 give 0.64, then about 1.075, then about 1.371 on
        // successive calls. Once within 0.002, calls stop repainting.
        if (std::abs (remaining) <= 0.002f)
            return;

        shownPosition += remaining * 0.32f;
        repaint();
    }

    int SegmentSelector::segmentAt (juce::Point<int> point) const noexcept
    {
        return selectorSegmentAt (point.x, point.y, getWidth(), getHeight(), labels.size(), vertical, caption.isNotEmpty());
    }

    void SegmentSelector::selectAsGesture (int index)
    {
        // Keeps wheel and keys at the ends of the range, and sends no gesture when the target is
        // already selected. With no labels, the upper bound -1 is lifted to 0 by jmax.
        const auto target = juce::jmax (0, juce::jmin (index, labels.size() - 1));
        if (target != selected)
            attachment.setValueAsCompleteGesture ((float) target);
    }

    void SegmentSelector::mouseMove (const juce::MouseEvent& e)
    {
        const auto now = segmentAt (e.getPosition());
        // Repaints only when the hovered segment changes, not on every move.
        if (now == hovered)
            return;

        hovered = now;
        repaint();
    }

    void SegmentSelector::mouseExit (const juce::MouseEvent&)
    {
        hovered = -1;
        repaint();
    }

    // The focus ring is drawn by paint, which nothing else asks for.
    void SegmentSelector::focusGained (FocusChangeType)
    {
        repaint();
    }

    void SegmentSelector::focusLost (FocusChangeType)
    {
        repaint();
    }

    void SegmentSelector::mouseDown (const juce::MouseEvent& e)
    {
        const auto index = segmentAt (e.getPosition());
        // Caption and outside points give -1 and are ignored. The clicked index is sent even when
        // it is already selected.
        if (index >= 0)
            attachment.setValueAsCompleteGesture ((float) index);
    }

    void SegmentSelector::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& details)
    {
        const auto steps = wheel.steps (details, juce::Time::currentTimeMillis());
        // A positive step count moves toward the first segment, and zero changes nothing.
        if (steps != 0)
            selectAsGesture (selected - steps); // wheel up selects the previous segment
    }

    bool SegmentSelector::keyPressed (const juce::KeyPress& key)
    {
        const auto modifiers = key.getModifiers();
        // With Shift, Ctrl or Alt held, the key is passed on unhandled, so those arrow
        // combinations reach other handlers.
        if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
            return false;

        const auto code = key.getKeyCode();
        // Left and up both go back one segment, and right and down go forward, whatever the
        // orientation.
        const auto delta = (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)      ? -1
                           : (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey) ? 1
                                                                                                   : 0;
        if (delta == 0)
            return false;

        selectAsGesture (selected + delta);
        return true;
    }

    void SegmentSelector::paint (juce::Graphics& g)
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        // ct is the caption band plus the gap, each limited to the height still left. Example: h
        // 12 gives 12 + min(0, 2) = 12 and sh 0; h 40 gives 17 and sh 23.
        const auto ct = caption.isNotEmpty() ? juce::jmin (h, captionHeight) + juce::jmin (h - juce::jmin (h, captionHeight), captionGap) : 0.0f;
        const auto sh = h - ct;
        // m is at least 1, so the cell divisions below never divide by zero.
        const auto m = (float) juce::jmax (labels.size(), 1);
        ScopedDisabledLayer layer (g, ! isEnabled());

        if (caption.isNotEmpty())
        {
            g.setColour (palette::dimText);
            g.setFont (glassFont (9.5f, true).withExtraKerningFactor (0.12f));
            g.drawText (caption, juce::Rectangle<float> (0.0f, 0.0f, w, juce::jmin (h, captionHeight)), juce::Justification::centred, true);
        }

        // A horizontal track uses half its height as corner radius, giving fully round ends.
        const auto k = vertical ? 10.0f : sh / 2.0f;
        const juce::Rectangle<float> area (0.0f, ct, w, sh);
        juce::Path track;
        track.addRoundedRectangle (area, k);
        g.setColour (palette::field);
        g.fillPath (track);

        {
            juce::Graphics::ScopedSaveState state (g);
            // Clipped to the track's shape, so the top shade and bottom light stay inside the
            // rounded corners.
            g.reduceClipRegion (track);
            const auto shadeHeight = juce::jmax (0.4f * sh, 0.0f);
            if (shadeHeight > 0.0f)
            {
                g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 71), 0.0f, ct, juce::Colours::transparentBlack, 0.0f, ct + shadeHeight, false));
                g.fillRect (juce::Rectangle<float> (0.0f, ct, w, shadeHeight));
            }
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 11));
            g.fillRect (juce::Rectangle<float> (2.0f, ct + sh - 1.2f, w - 4.0f, 1.0f));
        }

        g.setColour (palette::rim.withAlpha ((juce::uint8) 230));
        g.drawRoundedRectangle ({ 0.5f, ct + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (sh - 1.0f, 0.0f) }, k, 1.0f);

        // Over the rim, inside the bounds: a ring around them would be cut
        // away by the clip every component paints in.
        if (hasKeyboardFocus (false))
        {
            g.setColour (pillColour.withAlpha ((juce::uint8) 166));
            g.drawRoundedRectangle ({ 0.75f, ct + 0.75f, juce::jmax (w - 1.5f, 0.0f), juce::jmax (sh - 1.5f, 0.0f) }, k, 1.5f);
        }

        const auto p = shownPosition;
        // Placed by shownPosition, which is fractional mid-glide, in a cell-sized rectangle inset
        // by 2.5 on each side. Example: w 300, three labels, p 1 gives x 102.5 and width 95.
        const auto pill = vertical ? juce::Rectangle<float> (2.5f, p * sh / m + ct + 2.5f, juce::jmax (w - 5.0f, 0.0f), juce::jmax (juce::jmax (sh / m, 0.0f) - 5.0f, 0.0f))
                                   : juce::Rectangle<float> (p * w / m + 2.5f, ct + 2.5f, juce::jmax (juce::jmax (w / m, 0.0f) - 5.0f, 0.0f), juce::jmax (sh - 5.0f, 0.0f));
        drawGlassPill (g, pill, pillColour, pillHighlight, pill.getHeight() / 2.0f, false);

        g.setFont (glassFont (10.5f, true).withExtraKerningFactor (0.08f));
        for (int i = 0; i < labels.size(); ++i)
        {
            // The cells split the segment area into m equal parts, as selectorSegmentAt does for
            // clicks. For heights of 17 or more, both skip the same 17-pixel caption band, so a
            // label sits where a click selects it.
            const auto cell = vertical ? juce::Rectangle<float> (0.0f, ct + (float) i * sh / m, w, juce::jmax (sh / m, 0.0f))
                                       : juce::Rectangle<float> ((float) i * w / m, ct, juce::jmax (w / m, 0.0f), sh);
            // The text follows the selection at once, while the pill glides.
            g.setColour (i == selected ? palette::darkText : (i == hovered ? palette::brightText : palette::dimText));
            // Within the pill's width, so a selected label never sticks out
            // of its highlight: narrowed a little when short of room, cut
            // with an ellipsis only beyond that.
            g.drawFittedText (labels[i], cell.reduced (4.5f, 0.0f).toNearestInt(), juce::Justification::centred, 1, 0.75f);
        }
    }
} // namespace loom5::glass
