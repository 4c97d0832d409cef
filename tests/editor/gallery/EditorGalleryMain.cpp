// The editor gallery: the product's own panels in their states as PNG files
// (scale 1 and 2) and one contact sheet, in the folder given on the command
// line, on the kit gallery's stage. Needs an X display (run it under xvfb-run).
#include "EditorFamilies.h"

int main (int argc, char** argv)
{
    using namespace nerio::gallery;

    // Add a family here to show it in the gallery.
    return runGallery (argc, argv, {
                                       { "space cards", shootSpaceCards },
                                       { "bar panels", shootBarPanels },
                                   });
}
