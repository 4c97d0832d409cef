#pragma once

#include "editor/ShowingWatcher.h"
#include "updates/Checker.h"
#include "updates/UpdateNotice.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace nerio::ui
{
    /** The editor's part of the update check: holds the process-wide checker
        while the editor lives, refreshes the notice on each change message
        and, while the editor shows, every 333 ms, asking for a due check on
        each of these ticks. A hidden or minimised editor runs no timer.
        The status text sits in the editor; clicking it opens the notice as a
        card over the window, which "Download", "Later", a click anywhere
        outside it (that click goes no further) or the owner on Escape closes
        again, so the notice never covers the controls for good. Message
        thread only. */
    class UpdateNoticeHost : private juce::Timer,
                             private juce::ChangeListener,
                             private juce::Button::Listener,
                             private juce::MouseListener
    {
    public:
        /** Adds the status text and the hidden card to the owner. */
        explicit UpdateNoticeHost (juce::Component& owner);
        ~UpdateNoticeHost() override;

        /** Where the status text and the opened card go, in the owner's coordinates. */
        void setBounds (juce::Rectangle<int> statusArea, juce::Rectangle<int> cardArea);

        /** Opens or closes the card (only while a newer version is known). */
        void toggleCard();

        /** Closes the card; the focus it held goes back to the owner. */
        void closeCard();

        tessan::updates::UpdateNotice& getNotice() noexcept { return *notice; }
        bool isCardOpen() const noexcept { return card.isVisible(); }

        /** One tick of the timer: refresh, then a due check while the owner shows. */
        void tick();

        /** Whether the 333 ms ticks run: only while the owner shows. */
        bool isPolling() const { return isTimerRunning(); }

        static constexpr const char* productCode = "Nrv1";
        static constexpr const char* endpointUrl = "https://www.tessan-audio.com/api/updates";

    private:
        void timerCallback() override { tick(); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void buttonClicked (juce::Button*) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void refresh();
        void ownerShowingChanged();

        juce::Component& owner;
        std::shared_ptr<tessan::updates::Checker> checker;
        std::unique_ptr<tessan::updates::UpdateNotice> notice;
        // Spans the whole owner while open: the notice sits in it at the card's
        // place, and the rest catches the click that closes it.
        juce::Component card;
        // Last: it calls back from its construction on, and no longer while the rest goes.
        ShowingWatcher ownerShowing { owner, [this]
                                      { ownerShowingChanged(); } };

        JUCE_DECLARE_NON_COPYABLE (UpdateNoticeHost)
    };
} // namespace nerio::ui
