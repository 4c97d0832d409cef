#include "editor/DefaultFeel.h"

namespace nerio::ui
{
    loom5::ui::FeelSpec makeDefaultFeel (double defaultValue)
    {
        loom5::ui::FeelSpec feel;
        feel.mode = 0;
        feel.step = 0.02;
        feel.fineStep = 0.005;
        feel.anchor = 0.0;
        feel.fineDragScale = 0.1;
        feel.snapInterval = 0.0;
        feel.snapTolerance = 0.15;
        feel.detentValue = 0.0;
        feel.detentTolerance = 0.0;
        feel.doubleClickResets = true;
        feel.defaultValue = defaultValue;
        return feel;
    }
} // namespace nerio::ui
