#pragma once

#include "dsp/LastHit.h"
#include "dsp/MeterLevels.h"
#include "dsp/OutputStage.h"
#include "dsp/RumoSynth.h"
#include "host/ClapNoteEvents.h"
#include "host/HostValueRefresh.h"
#include "host/WellFormedMidi.h"
#include "state/EditHistory.h"
#include "state/Microtuning.h"
#include "state/Params.h"
#include "state/Preset.h"
#include "state/PresetSelection.h"
#include "state/Settings.h"
#include "tuning/SharedKeyTable.h"
#include "userfiles/InstanceTempFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

class RumoProcessor final : public juce::AudioProcessor, public ClapNoteEvents
{
public:
    static constexpr int numVoices = 4;
    static_assert (numVoices <= VoiceBank::capacity, "every voice needs a lane of the bank");

    // Long enough for the longest decay to fade below hearing after its note-off.
    static constexpr double tailSeconds = 8.0;

    RumoProcessor();
    ~RumoProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override { return tailSeconds; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram.load (std::memory_order_relaxed); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // The settings beside the parameters. Any thread may set them; the audio thread picks
    // them up at its next block. sendNotification also tells the host that the
    // instance's state changed, as a change the user made should.
    Settings::Values getSettings() const noexcept;
    void setSettings (const Settings::Values& values, juce::NotificationType notifyHost);

    // The settings in the voices' terms, and in the output stage's.
    static NoteShape noteShapeOf (const Settings::Values& settings) noexcept;
    static OutputStage::Character characterOf (const Settings::Values& settings) noexcept;

    // What the output stage draws from: the window's picture of the drive.
    const OutputStage& getOutputStage() const noexcept { return outputStage; }

    // The scale the keys follow, if any. Setting one that does not map fails with
    // why and changes nothing; an unset one brings back equal temperament. The
    // audio thread picks it up at its next block, for the notes that start from
    // there; sendNotification tells the host the state changed.
    Microtuning getMicrotuning() const;
    juce::Result setMicrotuning (const Microtuning& tuning, juce::NotificationType notifyHost);

    // The keys' frequencies as the notes starting now take them.
    KeyTable getKeyTable() const;

    // For a render of a captured hit, as it sounded. The keys play exactly these
    // frequencies from the next block, whatever scale is set (which stays, and is
    // what a state saves); and, from the thread that renders between blocks, every
    // voice's next note starts from the phase and pitch the hit's voice carried.
    void playKeys (const KeyTable& keys);
    void startNextNotesFrom (const NoteStart& start) noexcept { synth.startNextNotesFrom (start); }

    // True while any voice is playing or releasing a note.
    bool isSounding() const noexcept;

    // The notes the voices are playing or releasing; allocates, so not for the audio thread.
    juce::Array<int> getSoundingNotes() const;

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
    Preset soundOf (const LastHit::Picture& hit, const juce::String& name) const;

    // Sets exactly what the preset holds and selects it; anything it leaves out
    // stays as it is.
    void loadUserPreset (const Preset& preset);

    // The same for a sound of the library, which holds every value and setting.
    void loadLibrarySound (const Preset& sound);

    // Sets the values and settings a preset holds, selecting nothing.
    void apply (const Preset& preset);

    // The instance as the window's undo history sees it, and back.
    EditHistory::Snapshot snapshot() const;
    void restore (const EditHistory::Snapshot& snapshot);

    // What the window reaches beside the parameters, the keyboard and the meter:
    // the latest note's first moments, the undo history of the values and
    // settings, and folders for files it hands to other programs (gone with the
    // instance).
    LastHit& getLastHit() noexcept { return lastHit; }
    EditHistory& getHistory() noexcept { return history; }
    juce::File newTemporaryFolder() { return tempFolder.newSubfolder(); }

    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState; // the editor's on-screen keyboard, merged into every block
    MeterLevels meterLevels;

private:
    LastHit lastHit;
    EditHistory history;
    InstanceTempFolder tempFolder;

    // The settings in the order of their table, as the numbers they hold; the
    // audio thread turns them into the voices' terms when they change.
    std::array<std::atomic<int>, Settings::count> settingValues;
    std::array<int, Settings::count> playingValues{}; // the audio thread's: what the voices and output play

    // The scale, as set and as its keys' frequencies, guarded for the threads that
    // set and read it (never the audio thread, which collects the keys lock-free).
    juce::CriticalSection microtuningLock;
    Microtuning microtuning;
    KeyTable keyTable;
    SharedKeyTable sharedKeys;
    std::uint32_t collectedKeys = 0; // the audio thread's: the key table the voices play
    VoiceParams voiceParams;         // declared before the synth: its voices point into it
    RumoSynth synth{ voiceParams };
    OutputStage outputStage;
    WellFormedMidi wellFormedMidi;
    std::atomic<float>* driveParam = nullptr;
    std::atomic<float>* volumeParam = nullptr;
    std::array<std::atomic<float>*, Params::numParams> soundValues{}; // in the parameters' order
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
    juce::String chosenName (bool fromLibrary) const;
    void choose (const juce::String& name, bool fromLibrary);

    // The defaults of the values and settings that still hold what the preset set;
    // every other setting as it is.
    Preset defaultsForWhatStillHolds (const Preset& preset) const;

    // The values and settings a hit is stamped with, in the order soundOf reads them; the audio thread's.
    LastHit::Sound currentSound() const noexcept;

    // The audio thread's: what changed in the settings since the last block reaches the voices and the output.
    void playSettings() noexcept;

    // The program or named preset the chooser shows; showing one loads nothing.
    PresetSelection::Values getSelection() const;
    void showSelection (const PresetSelection::Values& selection);

    mutable juce::SpinLock namedChoiceLock; // the window and the host's state calls may meet here

    HostValueRefresh hostRefresh{ *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RumoProcessor)
};
