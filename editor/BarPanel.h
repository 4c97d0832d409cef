#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace nerio::ui
{
    /** The rounded dark panel along the bottom of the editor's middle area,
        behind the bar knobs, the SYNC box and the SPACE card. The editor owns
        and lays out those children; the panel only paints.

        Its body (shadow, fill, inner light lines, rim) is rendered once into
        an image at the display's pixel scale and blitted on every repaint: the
        blurred shadow is far too costly for every frame. The image is made
        again only when the panel's size or the display scale changes. After
        the body, the owner's paint hook draws over it (the editor's predelay
        sync readout), under the children.

        The editor names it as its own nested class:
        `using BarPanel = nerio::ui::BarPanel;` inside the editor class.
        Switch the framework's image buffering off for it
        (`setBufferedToImage (false)`): it caches itself. Message thread only. */
    class BarPanel : public juce::Component
    {
    public:
        BarPanel() = default;
        ~BarPanel() override = default;

        /** Drawn after the body, over it and under the children. */
        std::function<void (juce::Graphics&)> paintHook;

        void paint (juce::Graphics& g) override;

        /** The rendered body and the display scale it was rendered for (0 before
            the first paint); for tests, which tell a re-render by a new image. */
        const juce::Image& getCachedImage() const noexcept { return cachedImage; }
        float getCachedScale() const noexcept { return cachedScale; }

    private:
        juce::Image cachedImage;
        float cachedScale = 0.0f;

        void renderBody (float scale);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarPanel)
    };
} // namespace nerio::ui
