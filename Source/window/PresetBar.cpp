/*
 * Keeps a combo box in step with the preset list and turns the user's picks into changes of the
 * instance state. The state decides what is selected; the chooser is updated silently from it, so
 * showing a preset does not load it. A pick or an arrow reaches loadItem(), which changes the
 * state as one step of the edit history and then shows the selection again. Saving and deleting
 * act on the preset file and the selected name directly, and finish with refresh(), which rereads
 * the folder.
 */
#include "window/PresetBar.h"

#include "Presets.h"
#include "presets/UserPresets.h"
#include "state/Params.h"
#include "ui/Theme.h"

PresetBar::PresetBar (Instance& model, peln::ui::OpenDialog opener)
    : previousButton ("Previous preset", 0.5f, peln::ui::mutableTheme().textMuted)
    , nextButton ("Next preset", 0.0f, peln::ui::mutableTheme().textMuted)
    , instance (model)
    , state (model.getState())
    , openDialog (std::move (opener))
{
    // Fills the list at once, so that loadItem() has items to index before the chooser is first
    // opened.
    refresh();
    chooser.onChange = [this] { choose(); };
    // Files added or removed while the window is open show up when the list opens.
    chooser.onOpen = [this] { refresh(); };

    for (auto* arrow : { &previousButton, &nextButton })
    {
        arrow->setTitle (arrow->getName());
        arrow->setTooltip (arrow->getName());
    }
    previousButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (1); };
}

void PresetBar::refresh()
{
    list.refresh (UserPresets::folder());
    // namedPreset() reads the file when the selected name differs from this one, so emptying it
    // forces a new read even if the selection stays the same.
    userPresetReadName = {}; // a file may have changed

    chooser.clear (juce::dontSendNotification);
    const auto& items = list.getItems();

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        // JUCE keeps ID 0 for "nothing selected", so item 0 gets ID 1 and choose() takes the 1 off
        // again. Up to 10000 items stay clear of savePresetId.
        const auto id = static_cast<int> (i) + 1;

        // The line goes where a run of user presets starts. Testing i == 0 first keeps items[i -
        // 1] inside the list.
        if (item.isUserPreset() && (i == 0 || ! items[i - 1].isUserPreset()))
            chooser.addSeparator();

        // The library under a heading per category.
        if (item.isLibrarySound() &&
            (i == 0 || ! items[i - 1].isLibrarySound() || items[i - 1].sound->category != item.sound->category))
            chooser.addSectionHeading (item.sound->category);

        // A file that cannot be loaded is listed greyed, with its reason.
        chooser.addItem (item.isLoadable() ? item.name : item.name + " (" + item.problem + ")", id);
        // A disabled item keeps its place and ID, so IDs still match list indices with unloadable
        // files among them.
        chooser.setItemEnabled (id, item.isLoadable());
    }

    chooser.addSeparator();
    chooser.addItem ("Save preset" + juce::String::charToString (0x2026), savePresetId);
    // Deleting needs the file held by the list entry, so the action is added only while the
    // selected name is found there.
    if (list.indexOfUserPreset (state.getSelectedUserPreset()) >= 0)
        chooser.addItem ("Delete preset", deletePresetId);

    // Clearing the chooser also dropped its text, so the selection is put back last, when the
    // items exist again.
    showSelection();
}

// A library sound's name wins over a user preset's, and the program number counts only when both
// names are empty. A name missing from the list gives a negative index; it does not fall back to
// the program.
int PresetBar::selectedIndex() const
{
    if (const auto sound = state.getSelectedLibrarySound(); sound.isNotEmpty())
        return list.indexOfLibrarySound (sound);
    const auto userPreset = state.getSelectedUserPreset();
    return userPreset.isNotEmpty() ? list.indexOfUserPreset (userPreset) : list.indexOfProgram (state.getProgram());
}

void PresetBar::showSelection()
{
    const auto userPreset = state.getSelectedUserPreset();
    const auto* preset = namedPreset();
    showWhatItSets (preset);

    if (const auto index = selectedIndex(); index >= 0)
    {
        if (preset != nullptr && state.soundDiffersFrom (*preset))
        {
            // A preset named Kick shows as "Kick (edited)". That text matches no item, so JUCE
            // holds no selected ID, and picking Kick in the list counts as a change and loads it
            // again.
            const auto marked = list.getItems()[static_cast<size_t> (index)].name + editedMark;
            if (chooser.getText() != marked)
                chooser.setText (marked, juce::dontSendNotification);
        }
        else
        {
            // Also reached when the preset could not be read: with nothing to compare against, it
            // is shown unmarked.
            chooser.setSelectedId (index + 1, juce::dontSendNotification);
        }
    }
    else if (userPreset.isNotEmpty() && chooser.getText() != userPreset)
    {
        chooser.setText (userPreset, juce::dontSendNotification); // its file has gone since
    }
}

// Looks in the same order as selectedIndex(). For a user preset the pointer leads into
// userPresetRead, so it must not be kept past the next read; a program number outside the factory
// list gives nullptr.
const Preset* PresetBar::namedPreset()
{
    if (const auto* sound = SoundLibrary::find (state.getSelectedLibrarySound()))
        return &sound->preset;

    const auto userPreset = state.getSelectedUserPreset();
    if (userPreset.isEmpty())
    {
        const auto program = state.getProgram();
        const auto& factory = Presets::getFactoryPresets();
        return program >= 0 && program < static_cast<int> (factory.size()) ? &factory[static_cast<size_t> (program)]
                                                                           : nullptr;
    }

    if (userPreset != userPresetReadName)
    {
        // The name is noted before the read, so a file that fails is not tried again on each call,
        // only after refresh() empties the name. The reset keeps the previous preset's values from
        // standing in for it.
        userPresetReadName = userPreset;
        userPresetRead.reset();
        if (const auto index = list.indexOfUserPreset (userPreset); index >= 0)
            if (Preset read; UserPresets::read (list.getItems()[static_cast<size_t> (index)].file, read).wasOk())
                userPresetRead = std::move (read);
    }
    return userPresetRead ? &*userPresetRead : nullptr;
}

void PresetBar::showWhatItSets (const Preset* preset)
{
    const auto name = preset != nullptr ? preset->name : juce::String();
    // On the first call with no preset both names are empty and equal; the tooltip test still lets
    // the basic help text through.
    if (name == tipShownFor && ! chooser.getTooltip().isEmpty())
        return;
    tipShownFor = name;

    juce::StringArray sets;
    if (preset != nullptr)
    {
        for (const auto& spec : Params::specs())
            if (preset->values.count (spec.id) != 0)
                sets.add (spec.name);
        if (preset->settings)
            sets.add ("the settings");
    }

    auto tip = juce::String (chooserHelp);
    if (! sets.isEmpty())
    {
        // Tune, Decay and Level read as "Tune, Decay and Level", a single entry as just its name.
        // The last name is copied before it is removed from the array.
        const auto last = sets[sets.size() - 1];
        sets.remove (sets.size() - 1);
        tip << "\n\"" << name << "\" sets " << (sets.isEmpty() ? last : sets.joinIntoString (", ") + " and " + last)
            << "; the others stay as they are.";
    }
    chooser.setTooltip (tip);
}

void PresetBar::choose()
{
    const auto id = chooser.getSelectedId();

    // The actions are not presets: the chooser goes back to showing the preset.
    if (id == savePresetId || id == deletePresetId)
    {
        showSelection();

        if (id == savePresetId)
            askForName (state.getSelectedUserPreset());
        else if (state.getSelectedUserPreset().isNotEmpty())
            openDialog ("Delete preset",
                        "Delete \"" + state.getSelectedUserPreset() + "\"?",
                        { "Delete", "Cancel" },
                        std::nullopt,
                        [this] (int button, const juce::String&)
                        {
                            // 1 stands for the first button, Delete; another answer leaves the
                            // file alone.
                            if (button == 1)
                                deleteSelected();
                        });
        return;
    }

    // ID 0 means that no item is selected, so there is nothing to load.
    if (id > 0)
        loadItem (id - 1);
}

void PresetBar::loadItem (int index)
{
    const auto& items = list.getItems();
    if (index < 0 || static_cast<size_t> (index) >= items.size())
        return;

    // A copy, since refresh() below rebuilds the list this item comes from.
    const auto item = items[static_cast<size_t> (index)];

    if (item.isLibrarySound())
    {
        instance.getHistory().perform ("Load " + item.name, [&] { state.loadLibrarySound (item.sound->preset); });
    }
    else if (! item.isUserPreset())
    {
        instance.getHistory().perform ("Load " + item.name, [&] { state.loadProgram (item.program); });
    }
    else
    {
        // The file may have changed since the list was read: it is read again,
        // whole, and nothing of it is applied if it fails now.
        UserPresets::Preset preset;
        if (const auto result = UserPresets::read (item.file, preset); result.failed())
        {
            // Lists the file as it is now and puts the chooser's text back from the failed pick to
            // the preset still selected.
            refresh();
            return;
        }

        // The list entry's name replaces whatever the read put there, so the preset is loaded
        // under the name the list knows.
        preset.name = item.name;
        instance.getHistory().perform ("Load " + item.name, [&] { state.loadUserPreset (preset); });
    }

    showSelection();
}

void PresetBar::step (int steps)
{
    refresh();
    // The selected index is looked up after the refresh, because files added or removed can shift
    // positions.
    loadItem (list.step (selectedIndex(), steps));
}

void PresetBar::askForName (const juce::String& suggested)
{
    openDialog ("Save preset",
                "A name for the preset:",
                { "Save", "Cancel" },
                suggested,
                [this] (int button, const juce::String& name)
                {
                    if (button == 1)
                        save (name, false);
                });
}

// One save can take two passes: the first stops to ask when the file exists, and the answer calls
// this again with the cleaned name and replaceExisting set.
void PresetBar::save (const juce::String& name, bool replaceExisting)
{
    const auto folder = UserPresets::folder();
    // A name that cannot stand as it is typed is refused with the reason, and
    // the name dialog comes back with it to mend, rather than saving it changed.
    if (const auto why = UserPresets::whyNotAName (name); why.isNotEmpty())
    {
        // The callback holds its own copy of the name, as it may run after save() has returned.
        openDialog ("Save preset",
                    why,
                    { "Change the Name", "Cancel" },
                    std::nullopt,
                    [this, name] (int button, const juce::String&)
                    {
                        if (button == 1)
                            askForName (name);
                    });
        return;
    }
    const auto cleanName = UserPresets::sanitiseName (name);

    if (! replaceExisting && UserPresets::fileFor (folder, cleanName).exists())
    {
        openDialog ("Save preset",
                    "\"" + cleanName + "\" exists. Replace it?",
                    { "Replace", "Cancel" },
                    std::nullopt,
                    [this, cleanName] (int button, const juce::String&)
                    {
                        if (button == 1)
                            save (cleanName, true);
                    });
        return;
    }

    if (const auto result = UserPresets::write (state.makeUserPreset (cleanName), folder); result.failed())
    {
        openDialog ("Save preset", result.getErrorMessage(), { "OK" }, std::nullopt, nullptr);
        return;
    }

    // Selected only after a successful write, so a failure keeps the earlier selection. The
    // refresh also rereads a replaced preset whose name did not change.
    state.setSelectedUserPreset (cleanName);
    refresh();
}

void PresetBar::deleteSelected()
{
    // The lookup comes before the name is cleared below, since the name is what leads to the file.
    const auto index = list.indexOfUserPreset (state.getSelectedUserPreset());
    if (index < 0)
        return;

    list.getItems()[static_cast<size_t> (index)].file.deleteFile();

    // The sound stays; the chooser shows the current program again.
    state.setSelectedUserPreset ({});
    refresh();
}
