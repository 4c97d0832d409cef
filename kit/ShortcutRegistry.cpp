/*
 * Turns key presses and modifier flags into the upper-case text the shortcut sheet shows, and
 * fills a ShortcutRegistry with rows. shortcutKeyText joins the held command, alt and shift names
 * with the key's own name. controlGestureRows builds the gesture rows from the modifiers that
 * gestureModifiersFor returns, so the sheet names the same keys the controls react to.
 * addKeyShortcut and addControlsSection both go through addEntry, which stamps each row with the
 * registry's current section, so section must be set before the rows of that heading are added.
 */
#include "kit/ShortcutRegistry.h"

#include "kit/FeelSpec.h"

namespace loom5::ui
{
    namespace
    {
        // The same host test as the controls' own modifiers, so the sheet
        // always names the keys that really work.
        bool hostIsProTools() { return hostGestureModifiers() == gestureModifiersFor (true); }

        // Named keys are tried first; backspace and delete both read "DELETE". Next comes the
        // typed character, then the framework's description, and last the key code read as a
        // character.
        juce::String keyName (const juce::KeyPress& key)
        {
            static const std::pair<int, const char*> named[] = {
                { juce::KeyPress::backspaceKey, "DELETE" },
                { juce::KeyPress::deleteKey, "DELETE" },
                { juce::KeyPress::tabKey, "TAB" },
                { juce::KeyPress::returnKey, "ENTER" },
                { juce::KeyPress::escapeKey, "ESC" },
                { juce::KeyPress::spaceKey, "SPACE" },
                { juce::KeyPress::leftKey, "LEFT" },
                { juce::KeyPress::upKey, "UP" },
                { juce::KeyPress::rightKey, "RIGHT" },
                { juce::KeyPress::downKey, "DOWN" },
            };

            const auto code = key.getKeyCode();
            for (const auto& [keyCode, name] : named)
                if (code == keyCode)
                    return name;

            const auto character = key.getTextCharacter();
            // A printable typed character (33 or above; space is 32 and is caught by the table)
            // wins over the key code, so the cap shows what the key types, upper-cased: a plain a
            // press shows "A".
            if (static_cast<juce::uint32> (character) >= 33)
                return juce::String::charToString (character).toUpperCase();

            // With no printable character, codes outside 33..126 (function keys and the like) take
            // the framework's own description, upper-cased.
            if (code <= 32 || code > 126)
                return key.getTextDescription().toUpperCase();

            return juce::String::charToString (static_cast<juce::juce_wchar> (code)).toUpperCase();
        }
    } // namespace

    juce::String shortcutKeyText (const juce::KeyPress& key)
    {
        const auto mods = key.getModifiers();
        juce::StringArray parts;

        // Only these three flags are read, in this fixed order whatever order they were pressed
        // in: Ctrl and Shift with a reads "CTRL SHIFT A".
        for (const auto flag : { juce::ModifierKeys::commandModifier, juce::ModifierKeys::altModifier, juce::ModifierKeys::shiftModifier })
            if (mods.testFlags (flag))
                parts.add (modifierKeyName (flag));

        parts.add (keyName (key));
        return parts.joinIntoString (" ");
    }

    juce::String modifierKeyName (int modifierFlag)
    {
        // The framework's command flag is the Cmd key on macOS and Ctrl
        // everywhere else, where no key is labelled Cmd.
#if JUCE_MAC
        if (modifierFlag == juce::ModifierKeys::commandModifier)
            return "CMD";
#endif
        // Off macOS the command flag equals the ctrl flag, so it lands here as "CTRL".
        if (modifierFlag == juce::ModifierKeys::ctrlModifier)
            return "CTRL";
        if (modifierFlag == juce::ModifierKeys::altModifier)
            return "ALT";
        if (modifierFlag == juce::ModifierKeys::shiftModifier)
            return "SHIFT";
        // A combined mask such as ctrl with shift matches none of the single flags and ends here
        // with empty text.
        jassertfalse; // one modifier at a time
        return {};
    }

    juce::String modifierGestureText (int modifierFlag, const juce::String& gesture)
    {
        return modifierKeyName (modifierFlag) + " + " + gesture;
    }

    std::vector<std::pair<juce::String, juce::String>> controlGestureRows (bool proTools)
    {
        // Only the fine-drag and reset-click rows depend on the host; the other five rows are
        // fixed text.
        const auto [fineDrag, resetClick] = gestureModifiersFor (proTools);
        return {
            { "Drag", "Adjust" },
            { modifierGestureText (fineDrag, "drag"), "Fine adjust, 10x finer" },
            { "Wheel", "Step on the parameter grid" },
            { "SHIFT + wheel", "Fine steps" },
            { "Double-click", "Reset to default; value box: type an exact value" },
            { modifierGestureText (resetClick, "click"), "Reset to default" },
            { "ARROWS", "Nudge one grid step; SHIFT = fine" },
        };
    }

    void ShortcutRegistry::addEntry (juce::Array<juce::KeyPress> keys, const juce::String& keyText, const juce::String& description, std::function<void()> action)
    {
        // The row copies the current section, so changing section later leaves rows already added
        // under their old heading.
        entries.push_back ({ keyText, description, section, std::move (keys), std::move (action) });
    }

    void ShortcutRegistry::addKeyShortcut (const juce::KeyPress& key, const juce::String& description, std::function<void()> action)
    {
        addEntry ({ key }, shortcutKeyText (key), description, std::move (action));
    }

    void ShortcutRegistry::addControlsSection()
    {
        // Every later row also falls under this heading until the owner sets section again.
        section = "CONTROLS";

        // These rows get no keys and no action: they appear on the sheet but nothing dispatches
        // them.
        for (const auto& [keyText, description] : controlGestureRows (hostIsProTools()))
            addEntry ({}, keyText, description, {});
    }
} // namespace loom5::ui
