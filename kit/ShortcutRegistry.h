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

    /** The shown form of a key press: the command key ("CTRL"), "ALT" and
        "SHIFT" as held, then the key's name, joined with single spaces (Ctrl
        and Shift with a: "CTRL SHIFT A"). */
    juce::String shortcutKeyText (const juce::KeyPress& key);

    /** The key cap name of one juce::ModifierKeys flag as this platform's
        keyboard labels it: "SHIFT", "ALT", and "CTRL" for the command flag
        (which is Ctrl here; only macOS has a Cmd key, named "CMD"). */
    juce::String modifierKeyName (int modifierFlag);

    /** A mouse gesture with one modifier held, as the sheet shows it:
        modifierGestureText (shift, "drag") is "SHIFT + drag". */
    juce::String modifierGestureText (int modifierFlag, const juce::String& gesture);

    /** The seven gesture rows (key text, description) of the controls section,
        naming the modifiers that gestureModifiersFor gives the controls: Pro
        Tools names other modifiers than every other host. */
    std::vector<std::pair<juce::String, juce::String>> controlGestureRows (bool proTools);
} // namespace loom5::ui
