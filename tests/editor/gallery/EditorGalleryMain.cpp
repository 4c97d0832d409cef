// The editor gallery: renders the product's exact knobs (standard and utility)
// in every state and the eight space backgrounds into PNG files (scale 1 and
// 2) and one contact sheet, in the folder given on the command line, on the
// kit gallery's stage in the product's look. Needs an X display (xvfb-run).
#include "EditorGallery.h"

#include "editor/NerioLookAndFeel.h"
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

    bool ok = true;
    {
        nerio::gallery::Gallery gallery (folder, std::make_unique<nerio::ui::NerioLookAndFeel>());
        std::printf ("exact knobs\n");
        nerio::gallery::shootExactKnobs (gallery);
        gallery.rest();
        std::printf ("space backgrounds\n");
        nerio::gallery::shootSpaceBackgrounds (gallery);
        ok = gallery.writeContactSheet() && gallery.allWritten();
    }

    if (! ok)
        std::fprintf (stderr, "some pictures could not be written to %s\n", folder.getFullPathName().toRawUTF8());
    return ok ? 0 : 1;
}
