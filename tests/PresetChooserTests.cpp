#include "Presets.h"
#include "helpers/EditorFixture.h"
#include "offline/RenderJob.h"
#include "presets/SoundLibrary.h"
#include "presets/UserPresets.h"
#include "state/Params.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
// An editor whose user presets live in a folder of the test's own.
struct PresetChooserFixture : EditorFixture, ScratchFolder
{
    ScopedEnvironment presetFolder{ UserPresets::folderVariable, folder.getFullPathName() };

    void writePreset (const juce::String& name, float sweep)
    {
        auto preset = processor->state.makeUserPreset (name);
        preset.values[Params::sweep] = sweep;
        ASSERT_TRUE (UserPresets::write (preset, folder).wasOk());
    }

    juce::File brokenPreset (const juce::String& name)
    {
        const auto file = folder.getChildFile (name + UserPresets::fileSuffix);
        file.replaceWithText ("not a preset");
        return file;
    }

    juce::String shown() { return presetBoxOf (*editor).getText(); }

    int itemIdOf (const juce::String& name) { return editor->getPresetBar().getList().indexOfUserPreset (name) + 1; }

    bool listsItem (int id)
    {
        for (int i = 0; i < presetBoxOf (*editor).getNumItems(); ++i)
            if (presetBoxOf (*editor).getItemId (i) == id)
                return true;
        return false;
    }
};
} // namespace

TEST_F (PresetChooserFixture, ArrowsStepThroughFactoryAndUserPresetsWrappingAtBothEnds)
{
    writePreset ("Alpha", 0.1f);
    writePreset ("Beta", 0.2f);
    brokenPreset ("Broken");
    open();
    ASSERT_EQ (shown(), "Classic 808");

    previousButtonOf (*editor).onClick();
    EXPECT_EQ (shown(), "Beta") << "back from the first wraps to the last that loads";
    EXPECT_FLOAT_EQ (plainValue (*processor, Params::sweep), 0.2f);

    juce::StringArray forwards{ "Classic 808", "Long Boom", "Hard Knock", "Smooth Slide", "Distorted", "Soft Sub" };
    for (const auto& sound : SoundLibrary::sounds())
        forwards.add (sound.preset.name);
    forwards.addArray ({ "Alpha", "Beta", "Classic 808" });
    for (const auto& expected : forwards)
    {
        nextButtonOf (*editor).onClick();
        EXPECT_EQ (shown(), expected);
    }
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->getNumPrograms(), 6) << "the host's program list stays the factory presets";
}

TEST_F (PresetChooserFixture, SavedPresetListsLoadsExactlyWhatItHoldsAndDeletes)
{
    open();
    for (const auto& spec : Params::specs())
        setPlainValue (*processor, spec.id, spec.max);
    processor->state.setSettings ({ Settings::VoiceMode::mono, 24 }, juce::sendNotification);
    const auto saved = processor->state.makeUserPreset ("My Kick");

    editor->getPresetBar().save ("My Kick", false);
    EXPECT_TRUE (UserPresets::fileFor (folder, "My Kick").existsAsFile());
    EXPECT_EQ (shown(), "My Kick");
    EXPECT_TRUE (listsItem (PresetBar::deletePresetId)) << "a user preset is chosen";

    // Elsewhere, then back through the chooser: every value and setting returns.
    presetBoxOf (*editor).setSelectedId (3, juce::sendNotificationSync);
    processor->state.setSettings ({}, juce::sendNotification);
    dynamic_cast<PresetChooser&> (presetBoxOf (*editor)).onOpen();
    EXPECT_FALSE (listsItem (PresetBar::deletePresetId));
    presetBoxOf (*editor).setSelectedId (itemIdOf ("My Kick"), juce::sendNotificationSync);
    EXPECT_EQ (processor->state.makeUserPreset ("My Kick").values, saved.values);
    EXPECT_TRUE (processor->state.getSettings() == *saved.settings);

    // A preset holding only some values sets those and leaves the rest.
    folder.getChildFile (juce::String ("Sweep only") + UserPresets::fileSuffix)
        .replaceWithText (R"(<PelnRumoPreset version="1"><Param id="sweep" value="0.25"/></PelnRumoPreset>)");
    dynamic_cast<PresetChooser&> (presetBoxOf (*editor)).onOpen();
    presetBoxOf (*editor).setSelectedId (itemIdOf ("Sweep only"), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (plainValue (*processor, Params::sweep), 0.25f);
    EXPECT_FLOAT_EQ (plainValue (*processor, Params::decay), saved.values.at (Params::decay));
    EXPECT_TRUE (processor->state.getSettings() == *saved.settings);

    // Deleting asks first, then removes the file; the sound stays.
    presetBoxOf (*editor).setSelectedId (itemIdOf ("My Kick"), juce::sendNotificationSync);
    presetBoxOf (*editor).setSelectedId (PresetBar::deletePresetId, juce::sendNotificationSync);
    ASSERT_NE (dialogOf (*editor), nullptr);
    EXPECT_EQ (shown(), "My Kick") << "the action is not shown as the chosen item";
    dialogOf (*editor)->choose (1);
    EXPECT_FALSE (UserPresets::fileFor (folder, "My Kick").exists());
    EXPECT_EQ (processor->state.makeUserPreset ("x").values, saved.values);
    EXPECT_EQ (itemIdOf ("My Kick"), 0);
}

TEST_F (PresetChooserFixture, SavingAsksForANameAndBeforeReplacing)
{
    open();
    setPlainValue (*processor, Params::sweep, 0.3f);

    // Through the chooser's action: a name that would leave the folder is refused
    // with why, then mended in the name dialog that comes back.
    presetBoxOf (*editor).setSelectedId (PresetBar::savePresetId, juce::sendNotificationSync);
    auto* dialog = dialogOf (*editor);
    ASSERT_NE (dialog, nullptr);
    ASSERT_NE (dialog->getNameField(), nullptr);
    dialog->getNameField()->setText ("../../Kick");
    dialog->choose (1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);
    ASSERT_NE (dialogOf (*editor), nullptr);
    dialogOf (*editor)->choose (1);
    dialog = dialogOf (*editor);
    ASSERT_NE (dialog, nullptr);
    ASSERT_NE (dialog->getNameField(), nullptr);
    dialog->getNameField()->setText ("Kick");
    dialog->choose (1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_TRUE (UserPresets::fileFor (folder, "Kick").existsAsFile());
    EXPECT_EQ (shown(), "Kick");

    // Saving over it asks; "Cancel" keeps the file as it was, "Replace" writes it.
    setPlainValue (*processor, Params::sweep, 0.7f);
    for (const auto& [button, expectedSweep] : { std::pair{ 0, 0.3f }, { 1, 0.7f } })
    {
        editor->getPresetBar().save ("Kick", false);
        ASSERT_NE (dialogOf (*editor), nullptr);
        dialogOf (*editor)->choose (button);

        UserPresets::Preset onDisk;
        ASSERT_TRUE (UserPresets::read (UserPresets::fileFor (folder, "Kick"), onDisk).wasOk());
        EXPECT_FLOAT_EQ (onDisk.values.at (Params::sweep), expectedSweep);
    }

    // A name that cannot stand as typed saves nothing and says why; the name dialog
    // comes back with it to mend.
    for (const auto* name : { "/..", "../Kick/x", "" })
    {
        editor->getPresetBar().save (name, false);
        auto* refusal = dialogOf (*editor);
        ASSERT_NE (refusal, nullptr) << name;
        EXPECT_EQ (refusal->getNameField(), nullptr) << name;
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << name;
        refusal->choose (1);
        ASSERT_NE (dialogOf (*editor), nullptr);
        ASSERT_NE (dialogOf (*editor)->getNameField(), nullptr) << "asked again";
        EXPECT_EQ (dialogOf (*editor)->getNameField()->getText(), juce::String (name));
        dialogOf (*editor)->choose (0);
    }
    EXPECT_EQ (UserPresets::whyNotAName ("../Kick/x"),
               "A preset's name cannot hold / \\ : * ? \" < > | or control characters, nor begin or end with a dot, "
               "since it names a file: \"../Kick/x\" would be \"Kickx\".");
    EXPECT_TRUE (UserPresets::whyNotAName ("  Kick  ").isEmpty()) << "the space around a name is not part of it";
}

TEST_F (PresetChooserFixture, FilesThatCannotLoadAreGreyedWithTheirReasonAndNeverHalfApplied)
{
    open();

    // Added while the window is open: listed at the next open of the list.
    brokenPreset ("Broken");
    writePreset ("Later", 0.9f);
    EXPECT_EQ (itemIdOf ("Broken"), 0);
    dynamic_cast<PresetChooser&> (presetBoxOf (*editor)).onOpen();

    const auto brokenId = itemIdOf ("Broken");
    ASSERT_GT (brokenId, 0);
    const auto brokenIndex = brokenId - 1;
    EXPECT_FALSE (editor->getPresetBar().getList().getItems()[static_cast<size_t> (brokenIndex)].isLoadable());
    EXPECT_FALSE (presetBoxOf (*editor).isItemEnabled (brokenId));
    EXPECT_TRUE (presetBoxOf (*editor).getItemText (brokenIndex).startsWith ("Broken (not XML"))
        << presetBoxOf (*editor).getItemText (brokenIndex);

    // A file spoilt after it was listed loads nothing at all.
    const auto before = processor->state.snapshot();
    brokenPreset ("Later");
    editor->getPresetBar().loadItem (itemIdOf ("Later") - 1);
    EXPECT_TRUE (processor->state.snapshot() == before);
    EXPECT_EQ (shown(), "Classic 808");
    EXPECT_FALSE (processor->instance.getHistory().canUndo());
}

TEST_F (PresetChooserFixture, TheLibraryIsListedByCategoryAndASoundLoadsWholeAsOneStepAndIsSavedAsChosen)
{
    writePreset ("Alpha", 0.1f);
    open();

    // After the six factory presets, a heading per category over its sounds, then the user's.
    auto& box = presetBoxOf (*editor);
    juce::StringArray headings;
    juce::PopupMenu::MenuItemIterator items (*box.getRootMenu());
    std::vector<juce::String> order;
    while (items.next())
    {
        const auto& item = items.getItem();
        if (item.isSectionHeader)
            headings.add (item.text);
        else if (item.itemID > 0 && item.itemID < PresetBar::savePresetId)
            order.push_back (item.text);
    }
    juce::StringArray categories;
    for (const auto& sound : SoundLibrary::sounds())
        categories.addIfNotAlreadyThere (sound.category);
    EXPECT_EQ (headings, categories);
    ASSERT_EQ (order.size(), 6 + SoundLibrary::sounds().size() + 1);
    EXPECT_EQ (order[6], SoundLibrary::sounds().front().preset.name);
    EXPECT_EQ (order.back(), "Alpha");

    // A sound sets every value and setting it holds, as one undo step.
    const auto& zap = *SoundLibrary::find ("Zap");
    const auto id = editor->getPresetBar().getList().indexOfLibrarySound ("Zap") + 1;
    ASSERT_GT (id, 0);
    box.setSelectedId (id, juce::sendNotificationSync);
    EXPECT_EQ (shown(), "Zap");
    EXPECT_TRUE (processor->state.getSettings() == *zap.preset.settings);
    for (const auto& [param, value] : zap.preset.values)
        EXPECT_NEAR (plainValue (*processor, param.toRawUTF8()), value, 1.0e-4f) << param;
    EXPECT_EQ (processor->state.getSelectedLibrarySound(), "Zap");
    EXPECT_EQ (processor->state.getSelectedUserPreset(), "");

    // A session reopens showing it; the user preset of that name, if any, is another.
    auto reopened = makePreparedProcessor();
    restore (*reopened, stateOf (*processor));
    EXPECT_EQ (reopened->state.getSelectedLibrarySound(), "Zap");
    EXPECT_EQ (reopened->state.getSelectedUserPreset(), "");

    EXPECT_TRUE (processor->instance.getHistory().undo());
    editor->tick();
    EXPECT_EQ (shown(), "Classic 808");
    EXPECT_TRUE (processor->state.getSettings() == Settings::Values{});
}

// A factory preset lists a few values; chosen after a library sound, which sets them
// all, it plays what its name says: what the sound set goes back to its default
// first, from the chooser (in the same undo step) and from the host alike. What the user
// changed since stays, as it stays under any program.
TEST_F (PresetChooserFixture, AFactoryPresetAfterALibrarySoundPlaysWhatItsNameSays)
{
    // What rumo-render --preset "Classic 808" plays: the preset on a fresh instance.
    offline::Job fresh;
    fresh.sound = Presets::getFactoryPresets().front();
    fresh.events = offline::eventsOf ({ { 36, 0.0, 0.5, 100 } });
    const auto classic = offline::render (fresh);

    for (const auto* how : { "chooser", "host", "after the user's own changes" })
    {
        SCOPED_TRACE (how);
        close();
        processor = makePreparedProcessor();
        open();
        auto& box = presetBoxOf (*editor);
        box.setSelectedId (editor->getPresetBar().getList().indexOfLibrarySound ("Zap") + 1,
                           juce::sendNotificationSync);
        ASSERT_EQ (shown(), "Zap");

        const auto own = juce::String (how).startsWith ("after");
        auto settings = processor->state.getSettings();
        if (own)
        {
            setPlainValue (*processor, Params::volume, -12.0f);
            settings.fineTune = 20;
            processor->state.setSettings (settings, juce::sendNotification);
        }

        if (juce::String (how) == "host")
            processor->setCurrentProgram (0);
        else
            box.setSelectedId (1, juce::sendNotificationSync);
        editor->tick();
        EXPECT_EQ (shown(), "Classic 808");

        if (own)
        {
            EXPECT_FLOAT_EQ (plainValue (*processor, Params::volume), -12.0f);
            Settings::Values expected;
            expected.fineTune = 20;
            EXPECT_TRUE (processor->state.getSettings() == expected) << "Zap's tune, sweep time and phase gone";
            EXPECT_FLOAT_EQ (plainValue (*processor, Params::tone), Params::find (Params::tone)->defaultValue);
            continue;
        }

        // Played, it is the preset as rendered, and its hit is named for it.
        processSilence (*processor, 8);
        juce::MidiBuffer note;
        note.addEvent (juce::MidiMessage::noteOn (1, 36, static_cast<juce::uint8> (100)), 0);
        note.addEvent (juce::MidiMessage::noteOff (1, 36), 24000);
        EXPECT_TRUE (identical (render (*processor, note, classic.getNumSamples()), classic));
        editor->tick();
        EXPECT_EQ (editor->lastHitAsFile().fileName(), "Classic 808 C1.wav");

        if (juce::String (how) == "host")
            continue; // a host's program change is no step of the window's history

        EXPECT_TRUE (processor->instance.getHistory().undo());
        editor->tick();
        EXPECT_EQ (shown(), "Zap");
        EXPECT_TRUE (processor->state.getSettings() == *SoundLibrary::find ("Zap")->preset.settings);
    }
}
