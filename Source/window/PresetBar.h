#pragma once

// window/: the plug-in window's own parts, which the editor composes: the preset
// bar, the settings band, the scale control and the last hit's export. They work on the instance
// (instance/) and the kit in ui/; the editor owns them, adds their components and lays them out.

#include "instance/Instance.h"
#include "presets/PresetList.h"
#include "ui/DialogPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// A combo box that tells its owner before it opens its list, so the list can be
// read afresh each time.
class PresetChooser : public juce::ComboBox
{
public:
    std::function<void()> onOpen;

    void showPopup() override
    {
        if (onOpen != nullptr)
            onOpen();
        juce::ComboBox::showPopup();
    }
};

// The preset bar: the chooser with the factory and user presets and its save and
// delete actions, the arrows that step through them, and the questions those
// ask. Loading, saving and deleting go through the instance's edit history.
class PresetBar
{
public:
    // Chooser items after the presets, which take IDs from 1 in list order.
    static constexpr int savePresetId = 10001;
    static constexpr int deletePresetId = 10002;

    PresetBar (Instance& instance, peln::ui::OpenDialog openDialog);

    PresetChooser chooser;
    juce::ArrowButton previousButton, nextButton;

    // Loads the chooser's item, or the loadable one |steps| away from the chosen one.
    void loadItem (int index);
    void step (int steps);

    // Asks for a name and saves under it.
    void askForName (const juce::String& suggested);

    // Saves the instance as a user preset. A name that cannot name a file as it
    // stands is refused with the reason. An existing preset of that name is
    // replaced only when replaceExisting is set; otherwise it asks first.
    void save (const juce::String& name, bool replaceExisting);
    void deleteSelected();

    // Reads the user's preset folder again and rebuilds the chooser's list.
    void refresh();

    // Shows the preset the instance has chosen, without loading anything, marked
    // as edited while a value or setting it holds differs from what it set; its
    // tooltip says which values it sets.
    void showSelection();

    static constexpr const char* editedMark = " (edited)";
    static constexpr const char* chooserHelp = "The preset: choose one, or save the sound as your own, or delete "
                                               "yours. The arrows below it step through them.";

    const PresetList& getList() const noexcept { return list; }

private:
    void choose();
    int selectedIndex() const;

    // The preset the chooser names, as it set the sound; nothing when it names
    // none or its file cannot be read.
    const Preset* namedPreset();
    void showWhatItSets (const Preset* preset);

    Instance& instance;
    InstanceState& state;
    peln::ui::OpenDialog openDialog;
    PresetList list;

    std::optional<Preset> userPresetRead; // the chosen user preset's file, read once
    juce::String userPresetReadName;
    juce::String tipShownFor;
};
