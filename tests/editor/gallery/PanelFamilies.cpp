// The SPACE card and the bar panel in the accent of the space they show, as
// the editor colours them.
#include "EditorGallery.h"

#include "core/NerioReverbAudioProcessor.h"
#include "editor/AccentColoursForSpace.h"
#include "editor/BarPanel.h"
#include "editor/SpaceCard.h"
#include "kit/GlassFont.h"
#include "kit/Palette.h"

namespace nerio::gallery
{
    namespace
    {
        /** The card in a space, coloured as the editor colours it. */
        void showSpace (Gallery& gallery, SpaceCard& card, int space)
        {
            const auto colours = ui::accentColoursForSpace (space);
            gallery.look().setAccent (colours.accent, colours.highlight);
            card.setSpace (space);
            card.setAccent (colours.accent, colours.highlight);
            test::pumpMessages (20); // attachments report values asynchronously
        }
    } // namespace

    void shootSpaceCards (Gallery& gallery)
    {
        NerioReverbAudioProcessor processor;
        SpaceCard card (processor.apvts);
        gallery.place (card, { 20, 20, 440, 150 });

        for (const auto& [space, name] : { std::pair { 0, "hall" }, std::pair { 6, "nonlin" }, std::pair { 7, "nerio" } })
        {
            showSpace (gallery, card, space);
            gallery.shoot (card, juce::String ("space-card-") + name);
        }

        card.showNerioPage (false);
        gallery.shoot (card, "space-card-nerio-texture");

        showSpace (gallery, card, 0);
        card.setScale (1.35f);
        card.setBounds (20, 20, 560, 190);
        card.getKnob (0).getValueEntry().beginEdit();
        gallery.shoot (card, "space-card-editing-scale-1.35");
        card.closeTransientEditors();

        card.setBounds (20, 20, 12, 40);
        gallery.shoot (card, "space-card-narrow");
    }

    void shootBarPanels (Gallery& gallery)
    {
        ui::BarPanel empty;
        gallery.place (empty, { 20, 20, 600, 120 });
        gallery.shoot (empty, "bar-panel");

        // As the editor fills it: the SPACE card in the right half and the
        // owner's hook drawing a readout over the body.
        NerioReverbAudioProcessor processor;
        ui::BarPanel panel;
        SpaceCard card (processor.apvts);
        panel.setBufferedToImage (false);
        panel.paintHook = [] (juce::Graphics& g)
        {
            g.setColour (loom5::glass::palette::text);
            g.setFont (loom5::glass::glassFont (10.5f, true));
            g.drawText ("PREDELAY SYNC", 12, 8, 104, 25, juce::Justification::centredLeft);
        };
        gallery.place (panel, { 20, 160, 900, 180 });
        panel.addAndMakeVisible (card);
        card.setBounds (450, 8, 438, 164);
        showSpace (gallery, card, 7);
        gallery.shoot (panel, "bar-panel-with-card");
    }
} // namespace nerio::gallery
