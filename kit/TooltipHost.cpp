/*
 * Keeps one editor's tooltip window present or absent to match a saved setting, and fills the
 * kit's part of its popup menu. The constructor reads the shared settings file once to decide
 * whether the window exists. Each menu item writes its new state back to that file before acting
 * on it. Every item action is wrapped so that it runs only while the owner component still exists,
 * because a menu can deliver its choice after the editor has closed.
 */
#include "kit/TooltipHost.h"

namespace loom5::ui
{
    namespace keys = detail::settingsKeys;
    using detail::readBoolSetting;
    using detail::writeSetting;

    TooltipHost::TooltipHost (juce::Component& ownerComponent)
        : owner (&ownerComponent),
          settings (detail::SharedSettingsFile::getShared())
    {
        // An unset key counts as on, so tooltips show without the menu ever being opened.
        setTooltipsEnabled (readBoolSetting (settings, keys::showTooltips, true));
    }

    TooltipHost::~TooltipHost()
    {
        // Deletes the window in the destructor body, before any member is destroyed.
        window.reset();
    }

    void TooltipHost::setTooltipsEnabled (bool on)
    {
        // Repeated calls are harmless: turning on while a window exists keeps it, and turning off
        // with none does nothing. A new window gets the owner and the 700 ms delay.
        if (! on)
            window.reset();
        else if (window == nullptr)
            window = std::make_unique<GlassTooltipWindow> (owner, delayMs);
    }

    std::function<void()> TooltipHost::whileOwnerLives (std::function<void()> action) const
    {
        // The SafePointer turns null when the owner component is deleted. The item lambdas capture
        // this, and the check keeps them from running after that.
        return [ownerRef = juce::Component::SafePointer<juce::Component> (owner), action = std::move (action)]
        {
            if (ownerRef != nullptr)
                action();
        };
    }

    void TooltipHost::addOptionsSection (juce::PopupMenu& menu)
    {
        menu.addSectionHeader ("OPTIONS");

        // What the window is when the item is chosen counts, not what the menu showed.
        menu.addItem ("Show tooltips", true, window != nullptr, whileOwnerLives ([this]
                                                                                 {
            // The new state is the opposite of what exists now. For example, with a window
            // present, on is false, false is written and the window is deleted.
            const auto on = window == nullptr;
            writeSetting (settings, keys::showTooltips, on);
            setTooltipsEnabled (on); }));

        // This is read once, when the menu is built. The item writes the opposite of this
        // snapshot, not of the file's state at the time of choosing.
        const auto checking = readBoolSetting (settings, keys::checkForUpdates, true);
        menu.addItem ("Check for updates", true, checking, whileOwnerLives ([this, checking]
                                                                            {
            // The update check reads the key itself at its next due test.
            writeSetting (settings, keys::checkForUpdates, ! checking); }));
    }

    void TooltipHost::addReduceEffectsOption (juce::PopupMenu& menu, std::function<void (bool)> onChange)
    {
        const auto reduced = readBoolSetting (settings, keys::reduceVisualEffects, false);
        menu.addItem ("Reduce visual effects", true, reduced, whileOwnerLives ([this, reduced, onChange = std::move (onChange)]
                                                                               {
            writeSetting (settings, keys::reduceVisualEffects, ! reduced);
            // onChange may be empty. It receives the stored value: if reduced was false, true is
            // written and onChange gets true.
            if (onChange != nullptr)
                onChange (! reduced); }));
    }

    void TooltipHost::addShortcutsItem (juce::PopupMenu& menu, std::function<void()> show)
    {
        // The label is given as UTF-8 bytes, so fromUTF8 keeps its last character intact. An empty
        // show makes the item do nothing.
        menu.addItem (juce::String::fromUTF8 ("Keyboard shortcuts\xe2\x80\xa6"), true, false, whileOwnerLives ([show = std::move (show)]
                                                                                                               {
            if (show != nullptr)
                show(); }));
    }
} // namespace loom5::ui
