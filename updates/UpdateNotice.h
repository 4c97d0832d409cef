#pragma once

#include "updates/Checker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace loom5::ui::detail
{
    class SharedSettingsFile;
}

namespace tessan::updates
{
    /** Tells the user that a newer release exists: a title, one sentence and
        the buttons "Download <version>" and "Later", shown while the checker's
        answer names a version newer than the running one; and a short status
        text, owned here and placed by the host, shown while that version has
        not been put off with "Later". Message thread only. */
    class UpdateNotice : public juce::Component
    {
    public:
        explicit UpdateNotice (std::shared_ptr<Checker> checkerToShow);
        ~UpdateNotice() override;

        /** Reads the checker's answer and the dismissed version again, then
            shows, hides and re-texts the notice and the status text. The host
            calls it on its timer and on each change message of the checker. */
        void refresh();

        bool isNewer() const noexcept { return newer; }
        bool isDismissed() const noexcept { return dismissed; }
        const juce::String& getTitle() const noexcept { return title; }
        const juce::String& getSentence() const noexcept { return sentence; }
        juce::Button& getDownloadButton() noexcept { return downloadButton; }
        juce::Button& getLaterButton() noexcept { return laterButton; }

        /** "UPDATE <version>": the host adds it where it fits its layout. */
        juce::Label& getStatusText() noexcept { return statusText; }

        /** Hands an address to the desktop's browser; replaced by tests. Only
            ever given an address that passed isSecureWebAddress. */
        std::function<bool (const juce::String&)> openWebPage;

        /** Opened by "Download" when the answer names no usable page. */
        static constexpr const char* downloadsPage = "https://www.tessan-audio.com/downloads";

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        void download();
        void putOff();
        juce::String dismissedKey() const;

        std::shared_ptr<Checker> checker;
        std::shared_ptr<loom5::ui::detail::SharedSettingsFile> settings;
        UpdateInfo info;
        bool newer = false;
        bool dismissed = false;
        juce::String title;
        juce::String sentence;
        juce::TextButton downloadButton;
        juce::TextButton laterButton { "Later" };
        juce::Label statusText;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateNotice)
    };
} // namespace tessan::updates
