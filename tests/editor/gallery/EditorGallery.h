#pragma once

#include "kit/gallery/KitGallery.h"

namespace nerio::gallery
{
    // The editor's families, shot on the kit gallery's stage.
    void shootExactKnobs (Gallery&);
    void shootSpaceBackgrounds (Gallery&);
    void shootSpaceCards (Gallery&);
    void shootBarPanels (Gallery&);
} // namespace nerio::gallery
