#pragma once

#include "core/NerioReverbAudioProcessor.h"
#include "editor/LightFieldGeometry.h"
#include "editor/LightFieldHistory.h"
#include "editor/LightFieldPalette.h"
#include "editor/LightFieldRepaintThrottle.h"
#include "editor/LightFieldSpectrum.h"
#include "editor/PointerGesture.h"
#include "kit/FeelSpec.h"
#include "kit/GestureCoalescer.h"
#include "kit/ParameterValueEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/** The large display in the middle of the editor: the wet tail as light. A
    scrolling history of the wet signal's spectrum and its live curve, a
    frequency and ratio grid, the decay contour through six nodes whose heights
    are the band decay ratios, and the decay and mix badges.

    The nodes are edited by dragging, the wheel, the arrow keys and typed
    ratios in a small box under the selected node; every edit reaches the host
    as a change gesture. In the NONLIN space, which has no feedback contour,
    nothing can be edited and the ratios are kept for the other spaces.

    The editor's frame refresh calls advanceFrame() once per frame; the field
    drains the engine's visualiser ring there as its only consumer and decides
    itself whether to repaint. Message thread only. */
class LightField : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    static constexpr int numBands = nerio::ui::LightFieldGeometry::numBands;
    static constexpr int nonlinSpace = 6;

    explicit LightField (NerioReverbAudioProcessor& processor);
    ~LightField() override;

    /** The step feel of the band ratios: x1.10 (x1.02 fine) on a grid around 1. */
    static const loom5::ui::FeelSpec& ratioFeel();

    /** Set by the editor: commits and closes other open value boxes before the
        field acts; false vetoes the action. */
    std::function<bool()> interactionHook;

    /** Set by the editor: false while it is busy with its own coordination. */
    std::function<bool()> canInteract;

    // Set by the editor's layout: the room of the bar panel below the plot and of
    // the meter column beside it, and the layout scale.
    int bottomInset = 0;
    int rightInset = 0;
    float uiScale = 1.0f;

    // Written by the editor's colour transitions and intro; see advanceFrame().
    juce::Colour accent { 0xff6fa8ff };
    juce::Colour accentHighlight { 0xff9cc4ff };
    juce::Colour accentThird { 0xff9cc4ff };
    bool nerioLook = false;
    float fieldFade = 1.0f;
    float overlayFade = 1.0f;

    /** One display frame: follows the space, the shown values and the palette,
        drains the ring, scrolls the history and repaints when something
        visible changed (every frame while a signal plays). */
    void advanceFrame();

    /** Repaints on the coming frames: something the owner writes (the fades)
        changed visibly. */
    void markChanged() noexcept { throttle.markChanged(); }

    /** Reduced visual effects: no analysis, history or spectrum curve. */
    void setReducedEffects (bool on);

    /** Selects a band (0 to 5) and shows its ratio box; openEntry also starts typing. */
    void selectBand (int band, bool openEntry);

    /** Steps a band's ratio by whole grid steps (x1.10, fine x1.02) as one
        coalesced host gesture. */
    void stepBandRatio (int band, int steps, bool fine);

    /** Ends every open gesture and closes the ratio boxes, dropping typed text;
        unless keepSelection the selection is cleared too. */
    void closeRatioEntries (bool keepSelection);

    /** Places the selected band's ratio box and its target readout. */
    void updateTargetReadout();

    int getSelectedBand() const noexcept { return selectedBand; }
    float getBandRatio (int band) const noexcept { return bands[(size_t) band].ratio; }
    const juce::String& getTargetText() const noexcept { return targetText; }
    /** The number the decay badge shows: the decay as it plays, or "HOLD". */
    juce::String getDecayBadgeValue() const;

    /** Where a badge in this box draws the unit after its number. */
    static juce::Rectangle<float> bigValueUnitArea (juce::Rectangle<float> box, float numberScale, const juce::String& number, const juce::String& unit);
    const nerio::ui::LightFieldSpectrum& getSpectrum() const noexcept { return spectrum; }
    loom5::ui::ParameterValueEntry& getRatioEntry (int band) noexcept { return *ratioEntries[(size_t) band]; }
    nerio::ui::LightFieldGeometry getGeometry() const noexcept { return { plotArea, uiScale }; }

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;
    void resized() override;
    juce::String getTooltip() override;

private:
    struct BandBinding
    {
        std::unique_ptr<juce::ParameterAttachment> attachment;
        juce::RangedAudioParameter* parameter = nullptr;
        float ratio = 1.0f;
    };

    bool isNonlin() const noexcept { return currentSpace == nonlinSpace; }
    /** The freeze holds the tail (NONLIN only holds its input). */
    bool isFrozen() const noexcept { return shown.freeze > 0.5f && ! isNonlin(); }
    bool prepareInteraction();
    bool editingAllowed() const;
    std::array<float, numBands> ratios() const noexcept;
    float currentRatio (int band) const;
    void resetBand (int band);
    void createRatioEntry (int band);
    /** Ends a ratio box's step gesture and drops its typed text; false when
        that deleted the field. */
    bool cancelRatioEntry (int band);
    float rawValue (const juce::String& id) const;

    /** Repaints what a frame can change: the plot and the meter column beside
        it from this row down, and the target readout; never the bar panel below. */
    void repaintLiveArea (int top);
    /** The highest row the history's lit rows and the spectrum curve can reach now. */
    int spectrumReachTop() const;
    juce::Rectangle<int> targetReadoutArea() const;

    // Painting, in the order of the layers.
    void paintHistory (juce::Graphics&, float intensity);
    void paintGrid (juce::Graphics&);
    void renderGridCache (float scale);
    void paintSpectrum (juce::Graphics&, float intensity) const;
    void paintFrequencyLabels (juce::Graphics&) const;
    void paintContourAndNodes (juce::Graphics&, float intensity) const;
    void paintBadges (juce::Graphics&, bool frozen) const;
    void paintOutlinedText (juce::Graphics&, const juce::String&, juce::Rectangle<int>, const juce::Font&) const;
    void paintBigValue (juce::Graphics&, juce::Rectangle<float>, float numberScale, const juce::String& number, const juce::String& unit, juce::Colour) const;

    NerioReverbAudioProcessor& processor;
    std::array<BandBinding, numBands> bands;
    int hoveredBand = -1, draggedBand = -1, selectedBand = -1;
    int currentSpace = 0;
    std::array<std::unique_ptr<loom5::ui::ParameterValueEntry>, numBands> ratioEntries;
    nerio::ui::PointerGesture pointerGesture;
    juce::String targetText;
    juce::Rectangle<float> plotArea;
    float dragGrabOffset = 0.0f, dragVirtualY = 0.0f, dragLastY = 0.0f;
    loom5::ui::WheelStepAccumulator wheelSteps;
    loom5::ui::GestureCoalescer coalescer;
    int steppingBand = -1;
    bool closing = false;

    // Rendering.
    nerio::ui::LightFieldSpectrum spectrum;
    nerio::ui::LightFieldHistory history;
    nerio::ui::LightFieldPalette palette;
    nerio::ui::LightFieldRepaintThrottle throttle;
    // The grid layer: its lines, filled every frame, and its labels, rendered
    // once per size and display scale into gridCache.
    struct GridLine
    {
        juce::Rectangle<float> area;
        juce::Colour colour;
    };
    struct GridLabel
    {
        juce::Rectangle<int> area; // in the cache's pixels
        juce::Image image;         // that part of the cache
    };
    juce::Image gridCache;
    std::vector<GridLine> gridLines;
    std::vector<GridLabel> gridLabels;
    float gridScale = 1.0f;
    bool gridDirty = true;
    nerio::ui::LightFieldShownValues shown;
    bool reducedEffects = false;
    int reachSinceRepaint = 0; // the highest spectrumReachTop() since the last frame's repaint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LightField)
};
