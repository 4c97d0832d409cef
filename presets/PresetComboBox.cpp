#include "presets/PresetComboBox.h"

#include "presets/JuceText.h"
#include "presets/UserPresetMenu.h"

#include <cstdint>

namespace tessan::presets
{
    PresetComboBox::PresetComboBox() : juce::ComboBox (juce::String())
    {
    }

    PresetComboBox::~PresetComboBox()
    {
        // The framework closes its popup only when it opened it itself; ours
        // would otherwise outlive the box, still drawn with its look-and-feel.
        if (popupShowing)
            juce::PopupMenu::dismissAllActiveMenus();
    }

    juce::PopupMenu PresetComboBox::buildPopupMenu()
    {
        auto popup = *getRootMenu();
        const auto selectedId = getSelectedId();

        for (juce::PopupMenu::MenuItemIterator iterator (popup, true); iterator.next();)
        {
            auto& item = iterator.getItem();

            if (item.itemID != 0)
                item.isTicked = item.itemID == selectedId;
        }

        if (menu == nullptr)
            return popup;

        menu->rescanEntries();
        const auto& entries = menu->entries;
        const auto haveEntries = ! entries.empty();

        popup.addSeparator();
        popup.addSectionHeader ("User");

        if (! haveEntries)
            popup.addItem (userBaseId + noPresetsItem, "No saved presets yet", false, false);

        juce::PopupMenu renameMenu, deleteMenu;

        for (int i = 0; i < static_cast<int> (entries.size()); ++i)
        {
            const auto& entry = entries[static_cast<std::size_t> (i)];
            const auto name = fromUtf8 (entry.name);

            popup.addItem (userBaseId + firstLoadItem + i, name, true, menu->isCurrent (entry));
            renameMenu.addItem (userBaseId + firstRenameItem + i, name);
            deleteMenu.addItem (userBaseId + firstDeleteItem + i, name);
        }

        popup.addSeparator();
        popup.addItem (userBaseId + saveItem, "Save preset...");
        popup.addSubMenu ("Rename preset", renameMenu, haveEntries);
        popup.addSubMenu ("Delete preset", deleteMenu, haveEntries);
        popup.addItem (userBaseId + showFolderItem, "Show preset folder");
        return popup;
    }

    void PresetComboBox::showPopup()
    {
        if (menu == nullptr)
        {
            juce::ComboBox::showPopup();
            return;
        }

        if (! isEnabled())
        {
            // A click may have marked the popup active before this call; leave
            // the box able to open again once it is enabled.
            hidePopup();
            return;
        }

        auto popup = buildPopupMenu();

        juce::Label temporaryLabel;
        juce::Label* textLabel = nullptr;

        for (auto* child : getChildren())
            if ((textLabel = dynamic_cast<juce::Label*> (child)) != nullptr)
                break;

        if (textLabel == nullptr)
        {
            temporaryLabel.setBounds (0, 0, getWidth(), getHeight());
            textLabel = &temporaryLabel;
        }

        auto& boxLookAndFeel = getLookAndFeel();
        popup.setLookAndFeel (&boxLookAndFeel);
        popupShowing = true;

        popup.showMenuAsync (boxLookAndFeel.getOptionsForComboBoxPopupMenu (*this, *textLabel),
                             [safeBox = juce::Component::SafePointer<PresetComboBox> (this)] (int result)
                             {
                                 if (safeBox != nullptr)
                                     safeBox->handleMenuResult (result);
                             });
    }

    void PresetComboBox::handleMenuResult (int result)
    {
        const juce::Component::SafePointer<PresetComboBox> safeBox (this);
        popupShowing = false;
        hidePopup();

        if (result != 0)
        {
            const auto offset = static_cast<std::int64_t> (result) - userBaseId;

            if (menu != nullptr && offset >= 0 && offset < userSectionSize)
                runUserChoice (static_cast<int> (offset));
            else
                selectChosenItem (result);
        }

        // Back to the box, unless the choice opened a dialog: that one keeps
        // the keyboard focus (its name field, its buttons).
        if (safeBox != nullptr && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
            if (auto* handler = safeBox->getAccessibilityHandler())
                handler->grabFocus();
    }

    void PresetComboBox::runUserChoice (int offset)
    {
        const juce::Component::SafePointer<PresetComboBox> safeBox (this);

        // A copy: the guard may replace itself or delete the box.
        if (auto check = guard; check && ! check())
            return;

        if (safeBox == nullptr || menu == nullptr)
            return;

        auto& userMenu = *menu;
        const auto& entries = userMenu.entries;
        const auto inRange = [&entries] (int index)
        { return index >= 0 && static_cast<std::size_t> (index) < entries.size(); };

        // A dialog's operation runs after this returns; the box shows its
        // outcome once it is done.
        const auto showOutcome = [safeBox, previous = userMenu.getCurrentPresetName()]
        {
            if (safeBox != nullptr)
                safeBox->showCurrentPreset (previous);
        };

        if (offset == saveItem)
            userMenu.promptSave (showOutcome);
        else if (offset == showFolderItem)
            userMenu.showPresetFolder();
        else if (offset >= firstLoadItem && offset < firstRenameItem)
            userMenu.loadEntryAt (static_cast<std::size_t> (offset - firstLoadItem));
        else if (offset >= firstRenameItem && offset < firstDeleteItem && inRange (offset - firstRenameItem))
            userMenu.promptRename (entries[static_cast<std::size_t> (offset - firstRenameItem)], showOutcome);
        else if (offset >= firstDeleteItem && inRange (offset - firstDeleteItem))
            userMenu.confirmDelete (entries[static_cast<std::size_t> (offset - firstDeleteItem)], showOutcome);

        // A load runs the owner's callbacks, which may have deleted the box.
        if (safeBox != nullptr)
            showCurrentPreset();
    }

    void PresetComboBox::showCurrentPreset (const juce::String& previousPreset)
    {
        if (menu == nullptr)
            return;

        // Still naming the previous preset, the box would name one that is
        // gone; showing anything else, it was changed meanwhile (the host chose
        // a program) and stays.
        if (const auto& name = menu->getCurrentPresetName(); name.isNotEmpty())
            setText (name, juce::dontSendNotification);
        else if (previousPreset.isNotEmpty() && getText() == previousPreset)
            setSelectedItemIndex (0, juce::dontSendNotification);
    }

    void PresetComboBox::selectChosenItem (int itemId)
    {
        if (menu != nullptr)
            menu->clearCurrentPresetName();

        const auto previousId = getSelectedId();
        const auto previousText = getText();

        setSelectedId (itemId, juce::sendNotificationAsync);

        // The framework sends no change for the item that is already selected,
        // yet choosing it again must reach the owner: choosing the current
        // program again re-applies it over a user preset loaded since. This
        // runs what the framework's asynchronous change notification runs.
        if (getSelectedId() == previousId && getText() == previousText)
            juce::MessageManager::callAsync ([safeBox = juce::Component::SafePointer<PresetComboBox> (this)]
                                             {
                                                 if (safeBox != nullptr)
                                                     safeBox->handleAsyncUpdate(); });
    }
} // namespace tessan::presets
