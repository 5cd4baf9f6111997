#pragma once

// instance/: one instance of the instrument as its window and tools work on it,
// beside the parameters the host sees: its settings, its scale, the preset it
// shows, the presets it loads and saves, its undo history, its last hit and its
// folders for files it hands to other programs. The processor owns it and plays
// what it holds; the window works on it and knows nothing of the processor.

#include "dsp/KeyTable.h"
#include "dsp/LastHit.h"
#include "state/EditHistory.h"
#include "state/Microtuning.h"
#include "state/Preset.h"
#include "state/PresetSelection.h"
#include "state/Settings.h"
#include "tuning/SharedKeyTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The settings, the scale and the preset selection beside the parameters, and the
// presets they come in and go out as. Any thread may set them; the audio thread
// reads the settings and collects the keys at its next block without a lock.
// sendNotification also tells the host that the instance's state changed, as a
// change the user made should.
class InstanceState
{
public:
    // The parameters whose values the presets and snapshots hold, and the processor
    // whose host hears of the changes made here.
    InstanceState (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters);

    Settings::Values getSettings() const noexcept;
    void setSettings (const Settings::Values& values, juce::NotificationType notifyHost);

    // The settings in the order of their table, as the numbers they hold: the audio thread's read.
    std::array<int, Settings::count> settingNumbers() const noexcept;

    // Counts the times the settings were set. The audio thread reads the numbers
    // only when this moved, and a count read here comes after the numbers it counts.
    juce::uint32 settingsSetCount() const noexcept { return settingsSet.load (std::memory_order_acquire); }

    // The scale the keys follow, if any. Setting one that does not map fails with
    // why and changes nothing; an unset one brings back equal temperament. The
    // audio thread picks it up at its next block, for the notes that start from
    // there.
    Microtuning getMicrotuning() const;
    juce::Result setMicrotuning (const Microtuning& tuning, juce::NotificationType notifyHost);

    // The keys' frequencies as the notes starting now take them.
    KeyTable getKeyTable() const;

    // For a render of a captured hit, as it sounded. The keys play exactly these
    // frequencies from the next block, whatever scale is set (which stays, and is
    // what a state saves).
    void playKeys (const KeyTable& keys);

    // A copy of the keys when new ones came since the count `seen`. Audio thread: no lock, no wait.
    std::optional<KeyTable> collectKeys (std::uint32_t& seen) const noexcept { return sharedKeys.collect (seen); }

    // The factory program shown, and loading one: a sound of the library loaded
    // before it gives back what it set first, so the program plays as its name
    // says. A load calls onProgramLoaded, for the host to read the values again.
    int getProgram() const noexcept { return currentProgram.load (std::memory_order_relaxed); }
    void loadProgram (int index);
    static int numPrograms();
    static juce::String nameOfProgram (int index);
    std::function<void()> onProgramLoaded;

    // The user preset the window shows as chosen, or empty when it shows the
    // current program; a program change since the choice empties it. Saved with
    // the instance, as the program is, so a project reopens showing what it showed.
    juce::String getSelectedUserPreset() const;
    void setSelectedUserPreset (const juce::String& name);

    // The same for a sound of the library: one of them is chosen at most.
    juce::String getSelectedLibrarySound() const;

    // The seven values and the settings, as a user preset file holds them.
    Preset makeUserPreset (const juce::String& name) const;

    // The sound a captured hit was played with, as it was at its note: the seven
    // values and the settings, under the given name.
    static Preset soundOf (const LastHit::Picture& hit, const juce::String& name);

    // Sets exactly what the preset holds and selects it; anything it leaves out
    // stays as it is.
    void loadUserPreset (const Preset& preset);

    // The same for a sound of the library, which holds every value and setting.
    void loadLibrarySound (const Preset& sound);

    // Whether a value or setting the preset holds differs from what the instance holds.
    bool soundDiffersFrom (const Preset& preset) const;

    // Sets the values and settings a preset holds, selecting nothing.
    void apply (const Preset& preset);

    // The instance as the window's undo history sees it, and back.
    EditHistory::Snapshot snapshot() const;
    void restore (const EditHistory::Snapshot& snapshot);

    // What a saved state holds beside the parameters' tree.
    struct Saved
    {
        Settings::Values settings;
        PresetSelection::Values selection;
        Microtuning microtuning;
    };

    // Adds what is held here to the parameters' tree, as a saved state holds it.
    void writeTo (juce::ValueTree& state) const;

    // Takes what is held here out of a saved state, leaving the parameters' tree.
    static Saved takeFrom (juce::ValueTree& state);

    // Puts back what a saved state held, once its parameters are back, telling the
    // host nothing: the restored values are the sound, so the program is shown as
    // chosen, not applied.
    void restoreSaved (const Saved& saved);

private:
    // The defaults of the values and settings that still hold what the preset set;
    // every other setting as it is.
    Preset defaultsForWhatStillHolds (const Preset& preset) const;

    // The program or named preset the chooser shows; showing one loads nothing.
    PresetSelection::Values getSelection() const;
    void showSelection (const PresetSelection::Values& selection);

    juce::String chosenName (bool fromLibrary) const;
    void choose (const juce::String& name, bool fromLibrary);

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

    std::array<std::atomic<int>, Settings::count> settingValues;
    std::atomic<juce::uint32> settingsSet{ 0 };

    // The scale, as set and as its keys' frequencies, guarded for the threads that
    // set and read it (never the audio thread, which collects the keys lock-free).
    juce::CriticalSection microtuningLock;
    Microtuning microtuning;
    KeyTable keyTable;
    SharedKeyTable sharedKeys;

    std::atomic<int> currentProgram{ 0 };
    std::atomic<juce::uint32> programLoads{ 0 };

    // A preset chosen by name, until the next program change.
    struct NamedChoice
    {
        juce::String name;
        bool fromLibrary = false; // else a user preset
        juce::uint32 programLoads = 0;
    };
    NamedChoice namedChoice;
    mutable juce::SpinLock namedChoiceLock; // the window and the host's state calls may meet here

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstanceState)
};
