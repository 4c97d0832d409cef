// The editor gallery: renders the product's exact knobs (standard and utility)
// in every state, the eight space backgrounds, the SPACE card and the bar
// panel into PNG files (scale 1 and 2) and one contact sheet, in the folder
// given on the command line, on the kit gallery's stage in the product's look.
// Needs an X display (xvfb-run).
#include "EditorGallery.h"

#include "editor/NerioLookAndFeel.h"

int main (int argc, char** argv)
{
    using namespace nerio::gallery;

    return runGallery (argc, argv, { { "exact knobs", shootExactKnobs }, { "space backgrounds", shootSpaceBackgrounds }, { "space cards", shootSpaceCards }, { "bar panels", shootBarPanels } }, []
                       { return std::make_unique<nerio::ui::NerioLookAndFeel>(); });
}
