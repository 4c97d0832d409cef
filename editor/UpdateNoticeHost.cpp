#include "editor/UpdateNoticeHost.h"

namespace nerio::ui
{
    UpdateNoticeHost::UpdateNoticeHost (juce::Component& ownerToUse) : owner (ownerToUse)
    {
        checker = tessan::updates::Checker::getShared();
        checker->configure (productCode, NERIO_VERSION, endpointUrl);

        notice = std::make_unique<tessan::updates::UpdateNotice> (checker);
        card.setWantsKeyboardFocus (true);
        card.addMouseListener (this, false);
        card.addChildComponent (*notice);
        owner.addChildComponent (card);

        auto& status = notice->getStatusText();
        status.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        status.setTooltip ("A newer version is available: click for details");
        status.addMouseListener (this, false);
        owner.addChildComponent (status);

        notice->getDownloadButton().addListener (this);
        notice->getLaterButton().addListener (this);

        checker->addChangeListener (this);
        refresh();
        if (ownerShowing.isShowing())
            startTimer (333);
    }

    UpdateNoticeHost::~UpdateNoticeHost()
    {
        stopTimer();
        checker->removeChangeListener (this);
        notice->getDownloadButton().removeListener (this);
        notice->getLaterButton().removeListener (this);
        notice->getStatusText().removeMouseListener (this);
        card.removeMouseListener (this);
        owner.removeChildComponent (&notice->getStatusText());
        owner.removeChildComponent (&card);
        notice.reset();
        // The last holder's release ends a check still running.
        checker.reset();
    }

    void UpdateNoticeHost::setBounds (juce::Rectangle<int> statusArea, juce::Rectangle<int> cardArea)
    {
        notice->getStatusText().setBounds (statusArea);
        card.setBounds (owner.getLocalBounds());
        notice->setBounds (cardArea);
    }

    void UpdateNoticeHost::toggleCard()
    {
        if (card.isVisible())
        {
            closeCard();
            return;
        }

        card.setVisible (notice->isNewer());
        if (card.isVisible())
        {
            card.toFront (false);
            // Keys no longer reach a control the card covers. In a host's
            // window the focus may be refused or taken back; Escape reaches
            // the owner's keys either way.
            if (card.isShowing())
                card.grabKeyboardFocus();
        }
    }

    void UpdateNoticeHost::closeCard()
    {
        const auto hadFocus = card.hasKeyboardFocus (true);
        card.setVisible (false);
        if (hadFocus && owner.isShowing())
            owner.grabKeyboardFocus();
    }

    void UpdateNoticeHost::tick()
    {
        refresh();
        if (ownerShowing.isShowing())
            checker->startIfDue();
    }

    void UpdateNoticeHost::ownerShowingChanged()
    {
        if (notice == nullptr) // still being built: the constructor decides
            return;

        if (! ownerShowing.isShowing())
        {
            stopTimer();
            return;
        }

        // Shown again: catch up at once, then tick on.
        tick();
        startTimer (333);
    }

    void UpdateNoticeHost::refresh()
    {
        notice->refresh();
        if (! notice->isNewer() && card.isVisible())
            closeCard();
    }

    void UpdateNoticeHost::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        refresh();
    }

    void UpdateNoticeHost::buttonClicked (juce::Button*)
    {
        closeCard();
    }

    void UpdateNoticeHost::mouseDown (const juce::MouseEvent& event)
    {
        // Only a press on the card's own area, outside the notice: the card
        // takes it, so the control under it never sees it.
        if (event.eventComponent == &card)
            closeCard();
    }

    void UpdateNoticeHost::mouseUp (const juce::MouseEvent& event)
    {
        if (event.eventComponent == &notice->getStatusText() && ! event.mouseWasDraggedSinceMouseDown())
            toggleCard();
    }
} // namespace nerio::ui
