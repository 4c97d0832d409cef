#pragma once

#include "kit/gallery/KitGallery.h"

namespace nerio::gallery
{
    // The editor's families, shot on the kit gallery's stage.
    void shootExactKnobs (Gallery&);
    void shootSpaceBackgrounds (Gallery&);
} // namespace nerio::gallery
