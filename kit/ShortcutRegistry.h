#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace loom5::ui
{
    /** One row of the shortcut sheet: the keys or gesture as shown (tokens
        separated by single spaces), what it does, the heading it belongs to,
        and, for key rows, the key presses that trigger the action. */
    struct ShortcutEntry
    {
        juce::String keyText;
        juce::String description;
        juce::String section;
        juce::Array<juce::KeyPress> keys;
        std::function<void()> action;
    };

    /** The owner's list of shortcut and gesture rows, in the order added, with
        the heading that new rows get. Filled once, then read: shown by the
        shortcut sheet and used by the owner to dispatch key presses. */
    class ShortcutRegistry
    {
    public:
        /** Appends a row under the current section. */
        void addEntry (juce::Array<juce::KeyPress> keys, const juce::String& keyText, const juce::String& description, std::function<void()> action);

        /** Appends a row for one key press, its key text made from the press. */
        void addKeyShortcut (const juce::KeyPress& key, const juce::String& description, std::function<void()> action);

        /** Starts the "CONTROLS" section with the kit's gesture rows, in the
            modifier words of the host this process runs in. */
        void addControlsSection();

        juce::String section;
        std::vector<ShortcutEntry> entries;
    };

    /** The shown form of a key press: "CTRL", "ALT", "SHIFT" as held, then the
        key's name, joined with single spaces (Ctrl and Shift with a: "CTRL SHIFT A"). */
    juce::String shortcutKeyText (const juce::KeyPress& key);

    /** The seven gesture rows (key text, description) of the controls section;
        Pro Tools names other modifiers than every other host. */
    std::vector<std::pair<juce::String, juce::String>> controlGestureRows (bool proTools);
} // namespace loom5::ui
