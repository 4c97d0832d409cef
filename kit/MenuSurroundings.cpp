#include "kit/MenuSurroundings.h"

namespace loom5::ui
{
    namespace
    {
        void hideTipsBelow (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* tips = dynamic_cast<juce::TooltipWindow*> (child))
                    tips->hideTip();
                else
                    hideTipsBelow (*child);
            }
        }
    } // namespace

    void hideTooltipsBeforeMenu (juce::Component& component)
    {
        hideTipsBelow (*component.getTopLevelComponent());
    }

    void redrawAfterMenu (juce::Component& component)
    {
        component.getTopLevelComponent()->repaint();
    }
} // namespace loom5::ui
