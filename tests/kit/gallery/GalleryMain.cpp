// The kit gallery: renders every kit control in its states into PNG files
// (scale 1 and 2) and one contact sheet, in the folder given on the command
// line. Needs an X display (run it under xvfb-run).
#include "KitGallery.h"

#include "support/BareXDisplay.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }

    // Outlives the framework's own connection to the display.
    const nerio::test::BareXDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create the folder %s\n", argv[1]);
        return 1;
    }

    // Add a family here to show it in the gallery.
    const std::pair<const char*, void (*) (nerio::gallery::Gallery&)> families[] = {
        { "buttons", nerio::gallery::shootButtons },
        { "combo boxes", nerio::gallery::shootComboBoxes },
        { "linear sliders", nerio::gallery::shootLinearSliders },
        { "knobs", nerio::gallery::shootKnobs },
        { "segment selectors", nerio::gallery::shootSegmentSelectors },
        { "flat meters", nerio::gallery::shootFlatMeters },
        { "tooltips", nerio::gallery::shootTooltips },
        { "feel sliders", nerio::gallery::shootFeelSliders },
        { "value entries", nerio::gallery::shootValueEntries },
        { "shortcut sheets", nerio::gallery::shootShortcutSheets },
    };

    bool ok = true;
    {
        nerio::gallery::Gallery gallery (folder);
        for (const auto& [name, shootFamily] : families)
        {
            std::printf ("%s\n", name);
            shootFamily (gallery);
            gallery.rest();
        }
        ok = gallery.writeContactSheet() && gallery.allWritten();
    }

    if (! ok)
        std::fprintf (stderr, "some pictures could not be written to %s\n", folder.getFullPathName().toRawUTF8());
    return ok ? 0 : 1;
}
