#pragma once

#include "kit/gallery/KitGallery.h"

namespace nerio::gallery
{
    // One function per family of the editor's own components.
    void shootSpaceCards (Gallery&);
    void shootBarPanels (Gallery&);
} // namespace nerio::gallery
