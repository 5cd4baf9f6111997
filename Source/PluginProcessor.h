#pragma once

#include "dsp/MeterLevels.h"
#include "dsp/OutputStage.h"
#include "dsp/RumoSynth.h"
#include "host/ClapNoteEvents.h"
#include "host/HostValueRefresh.h"
#include "host/WellFormedMidi.h"
#include "instance/Instance.h"
#include "instance/InstanceState.h"
#include "state/Params.h"
#include "state/Settings.h"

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
    int getCurrentProgram() override { return state.getProgram(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

#if PELN_CLAP
    // A CLAP host's browser loads the presets its discovery listed, as the chooser does.
    bool supportsPresetLoad() const noexcept override { return true; }
    bool presetLoadFromLocation (uint32_t kind, const char* location, const char* loadKey) noexcept override;
#endif

    // The settings in the voices' terms, and in the output stage's.
    static NoteShape noteShapeOf (const Settings::Values& settings) noexcept;
    static OutputStage::Character characterOf (const Settings::Values& settings) noexcept;

    // What the output stage draws from: the window's picture of the drive.
    const OutputStage& getOutputStage() const noexcept { return outputStage; }

    // From the thread that renders a captured hit between blocks: every voice's
    // next note starts from the phase and pitch the hit's voice carried.
    void startNextNotesFrom (const NoteStart& start) noexcept { synth.startNextNotesFrom (start); }

    // True while any voice is playing or releasing a note.
    bool isSounding() const noexcept;

    // The notes the voices are playing or releasing; allocates, so not for the audio thread.
    juce::Array<int> getSoundingNotes() const;

    juce::AudioProcessorValueTreeState parameters;
    juce::MidiKeyboardState keyboardState; // the editor's on-screen keyboard, merged into every block
    MeterLevels meterLevels;
    InstanceState state; // the settings, the scale and the preset shown, beside the parameters
    Instance instance;   // what the window works on, handed to it

private:
    // The audio thread's: the settings, as the numbers they hold, that the voices and output play.
    std::array<int, Settings::count> playingValues{};
    juce::uint32 playingSetCount = ~juce::uint32{}; // the settings' set count they were read at; none yet
    std::uint32_t collectedKeys = 0;                // the audio thread's: the key table the voices play
    VoiceParams voiceParams;                        // declared before the synth: its voices point into it
    RumoSynth synth{ voiceParams };
    OutputStage outputStage;
    WellFormedMidi wellFormedMidi;
    std::atomic<float>* driveParam = nullptr;
    std::atomic<float>* volumeParam = nullptr;
    std::array<std::atomic<float>*, Params::numParams> soundValues{}; // in the parameters' order

    // The values and settings a hit is stamped with, in the order InstanceState::soundOf reads them; the audio
    // thread's.
    LastHit::Sound currentSound() const noexcept;

    // The audio thread's: the voices' sum through the output stage, its drive following the latest note's
    // velocity by its share; returns the block's peak.
    float shapeOutput (juce::AudioBuffer<float>& buffer,
                       const juce::MidiBuffer& events,
                       const NoteEvents& notes,
                       int numOutputChannels,
                       bool sounding) noexcept;
    float velocityToDrive = 0.0f;   // the share, 0 to 1
    float latestVelocity = 1.0f;    // of the latest note started (0 to 1); before any, full
    bool drivingByVelocity = false; // the share was set in the last block

    // The audio thread's: what changed in the settings since the last block reaches the voices and the output.
    void playSettings() noexcept;

    HostValueRefresh hostRefresh{ *this };

    // Whether the keyboard state may hold notes played on it for the next block:
    // the framework calls its listeners right after each one it keeps, under its
    // lock. A block with no MIDI of its own takes that lock only when it may.
    struct KeyboardTouched final : juce::MidiKeyboardState::Listener
    {
        void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override { touched.store (true); }
        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override { touched.store (true); }
        std::atomic<bool> touched{ true };
    } keyboardTouched;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RumoProcessor)
};
