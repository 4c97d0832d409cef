// The kit gallery: renders every kit control in its states into PNG files
// (scale 1 and 2) and one contact sheet, in the folder given on the command
// line. Needs an X display (run it under xvfb-run).
#include "KitGallery.h"

int main (int argc, char** argv)
{
    using namespace nerio::gallery;

    // Add a family here to show it in the gallery.
    return runGallery (argc, argv, { { "buttons", shootButtons }, { "combo boxes", shootComboBoxes }, { "linear sliders", shootLinearSliders }, { "knobs", shootKnobs }, { "segment selectors", shootSegmentSelectors }, { "flat meters", shootFlatMeters }, { "tooltips", shootTooltips }, { "feel sliders", shootFeelSliders }, { "value entries", shootValueEntries }, { "shortcut sheets", shootShortcutSheets } });
}
