/*
 * Shows the checker's answer as a panel. refresh copies the result, decides whether it names a
 * newer version and whether that version was dismissed, and updates texts and visibility. The
 * panel shows whenever a newer version exists, and statusText only while that version is not
 * dismissed. Download opens the answer's page or the fixed downloads page; Later stores the
 * version as dismissed and refreshes.
 */
#include "updates/UpdateNotice.h"

#include "updates/VersionCompare.h"
#include "updates/WebAddress.h"

#include "kit/GlassFont.h"
#include "kit/Palette.h"
#include "kit/SharedSettingsFile.h"
#include "platform/ShowFolder.h"

namespace tessan::updates
{
    namespace
    {
        namespace kit = loom5::ui::detail;
        namespace palette = loom5::glass::palette;

        constexpr int padding = 12;
        constexpr int buttonHeight = 26;
        constexpr int titleHeight = 18;
    } // namespace

    // openWebPage defaults to handing the address to the desktop's opener.
    UpdateNotice::UpdateNotice (std::shared_ptr<Checker> checkerToShow)
        : openWebPage ([] (const juce::String& address)
                       { return platform::openWithDesktop (address.toStdString()); }),
          checker (std::move (checkerToShow)),
          settings (kit::SharedSettingsFile::getShared())
    {
        downloadButton.onClick = [this]
        { download(); };
        laterButton.onClick = [this]
        { putOff(); };
        addAndMakeVisible (downloadButton);
        addAndMakeVisible (laterButton);

        statusText.setFont (loom5::glass::glassFont (12.0f, true));
        statusText.setColour (juce::Label::textColourId, palette::brightText);
        statusText.setJustificationType (juce::Justification::centred);

        setVisible (false);
        statusText.setVisible (false);
    }

    UpdateNotice::~UpdateNotice() = default;

    juce::String UpdateNotice::dismissedKey() const
    {
        return Checker::settingsKeyFor (info.productCode, "dismissed");
    }

    void UpdateNotice::refresh()
    {
        // Without a checker the answer is empty, so newer is false and the panel hides.
        info = checker != nullptr ? checker->getResult() : UpdateInfo {};
        // compareVersions decides, not the text: latest "1.10" against current "1.9" is newer.
        newer = info.latestVersion.isNotEmpty() && info.currentVersion.isNotEmpty()
                && compareVersions (info.latestVersion, info.currentVersion) > 0;
        // Dismissal matches the version text exactly, so a later release shows the status again.
        dismissed = kit::readTextSetting (settings, dismissedKey(), {}) == info.latestVersion;

        title = newer ? "UPDATE AVAILABLE" : "";
        sentence = newer ? "Version " + info.latestVersion + " is available. You have " + info.currentVersion + "." : "";
        downloadButton.setButtonText (newer ? "Download " + info.latestVersion : "");
        statusText.setText (newer ? "UPDATE " + info.latestVersion : "", juce::dontSendNotification);

        setVisible (newer);
        // Dismissing hides only the status text; the panel itself stays visible while the version
        // is newer.
        statusText.setVisible (newer && ! dismissed);
        repaint();
    }

    void UpdateNotice::download()
    {
        // The answer's page is outside text: only a plain https address is
        // handed on, anything else falls back to our own downloads page.
        const auto page = isSecureWebAddress (info.pageUrl) ? info.pageUrl : juce::String (downloadsPage);

        if (openWebPage)
            openWebPage (page);
    }

    void UpdateNotice::putOff()
    {
        // With no version named there is nothing to dismiss.
        if (info.latestVersion.isEmpty())
            return;

        kit::writeSetting (settings, dismissedKey(), info.latestVersion);
        refresh();
    }

    void UpdateNotice::paint (juce::Graphics& g)
    {
        const auto area = getLocalBounds().toFloat().reduced (0.5f);
        g.setColour (palette::field);
        g.fillRoundedRectangle (area, 8.0f);
        g.setColour (palette::rim);
        g.drawRoundedRectangle (area, 8.0f, 1.0f);

        auto text = getLocalBounds().reduced (padding);
        g.setColour (palette::brightText);
        g.setFont (loom5::glass::glassFont (13.0f, true));
        g.drawText (title, text.removeFromTop (titleHeight), juce::Justification::centredLeft, true);

        // The bottom strip is kept for the buttons plus half the padding, so the sentence never
        // runs under them.
        text.removeFromBottom (buttonHeight + padding / 2);
        g.setColour (palette::text);
        g.setFont (loom5::glass::glassFont (13.0f, false));
        g.drawFittedText (sentence, text, juce::Justification::topLeft, 2);
    }

    void UpdateNotice::resized()
    {
        // Buttons are laid out from the right: Later takes 80 px, then a 6 px gap, then Download
        // takes up to 160 px or whatever width remains.
        auto buttons = getLocalBounds().reduced (padding).removeFromBottom (buttonHeight);
        laterButton.setBounds (buttons.removeFromRight (80));
        buttons.removeFromRight (padding / 2);
        downloadButton.setBounds (buttons.removeFromRight (juce::jmin (160, buttons.getWidth())));
    }
} // namespace tessan::updates
