// The body shared by the gallery programs: command line, display, stage,
// families and contact sheet.
#include "KitGallery.h"

#include "support/BareXDisplay.h"

#include <cstdio>

namespace nerio::gallery
{
    int runGallery (int argc, char** argv, std::initializer_list<Family> families, std::function<std::unique_ptr<loom5::glass::GlassLookAndFeel>()> makeLook)
    {
        // Exactly one argument is accepted; a usage error exits with 2 and every other failure
        // with 1.
        if (argc != 2)
        {
            std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
            return 2;
        }

        // Outlives the framework's own connection to the display.
        const nerio::test::BareXDisplay display;
        juce::ScopedJuceInitialiser_GUI juce;
        // A relative folder is resolved against the working directory.
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
        if (! folder.createDirectory())
        {
            std::fprintf (stderr, "cannot create the folder %s\n", argv[1]);
            return 1;
        }

        bool ok = true;
        {
            // The gallery lives in an inner scope, so its window is gone before the framework and
            // the display connection are torn down.
            Gallery gallery (folder, makeLook ? makeLook() : nullptr);
            for (const auto& [name, shootFamily] : families)
            {
                std::printf ("%s\n", name);
                shootFamily (gallery);
                // Resting between families keeps one family's hover or focus out of the next
                // family's shots.
                gallery.rest();
            }
            // A write failure is reported here; a focus failure has already been reported by
            // Gallery::focus and only changes the exit code.
            ok = gallery.writeContactSheet() && gallery.allWritten();
            if (! ok)
                std::fprintf (stderr, "some pictures could not be written to %s\n", folder.getFullPathName().toRawUTF8());
            ok = ok && gallery.allFocused();
        }

        return ok ? 0 : 1;
    }
} // namespace nerio::gallery
