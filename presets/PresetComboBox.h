#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tessan::presets
{
    class UserPresetMenu;

    /** The preset box: a combo box whose popup lists the box's own items and,
        below them, a user section with the presets of a UserPresetMenu and the
        commands to save, rename, delete and show them. Choices of the user
        section are carried out here; any other choice selects its item as a
        combo box does. Without a menu it is a plain combo box. Message thread
        only. */
    class PresetComboBox : public juce::ComboBox
    {
    public:
        /** Item ids of the user section, relative to userBaseId. The box's own
            items must stay below userBaseId. */
        static constexpr int noPresetsItem = 0;
        static constexpr int saveItem = 1;
        static constexpr int showFolderItem = 2;
        static constexpr int firstLoadItem = 100;
        static constexpr int firstRenameItem = 500;
        static constexpr int firstDeleteItem = 900;
        static constexpr int userSectionSize = 1300;

        PresetComboBox();
        ~PresetComboBox() override;

        /** Asked before a choice of the user section is carried out; false drops
            the choice. Empty allows everything. */
        std::function<bool()> guard;

        /** The menu that supplies the user section; it must outlive the box. */
        UserPresetMenu* menu = nullptr;

        /** The first item id of the user section. */
        int userBaseId = 10000;

        /** Rescans the preset folders and shows the box's items with the user
            section below them. */
        void showPopup() override;

        /** The popup's result: result is the chosen item id, 0 when the popup
            was dismissed. */
        void handleMenuResult (int result);

        /** The popup showPopup would show now: a copy of the box's own items
            with the selected one ticked, then the user section of a fresh scan. */
        juce::PopupMenu buildPopupMenu();

    private:
        bool popupShowing = false;

        void runUserChoice (int offset);
        void selectChosenItem (int itemId);

        /** Shows the menu's current preset: its name, selecting silently an item
            of the box's own with exactly that text. When none is current and
            the box still names previousPreset, the one current before, it
            selects its first item silently: the one that stands for settings
            no preset holds. */
        void showCurrentPreset (const juce::String& previousPreset = {});

        JUCE_DECLARE_NON_COPYABLE (PresetComboBox)
    };
} // namespace tessan::presets
