#pragma once

// dsp/: the sound. The voices, their tone filter and the synthesiser that plays
// them, the output stage, the vector math they run on and what the audio thread
// hands the window (the meter's level, the last hit). It reads parameter values
// through raw pointers and knows nothing of saved state, presets or the window.

#include "dsp/MpeZone.h"
#include "dsp/NoteEvents.h"
#include "dsp/RumoVoice.h"
#include "dsp/VoiceBank.h"

#include <array>

// The keys held down in mono mode, most recent last. One entry per MIDI note at
// most, so it can never hold more than 128 and never allocates.
class HeldKeys
{
public:
    // Presses a key; a key already held moves to the top.
    void press (int note) noexcept;
    void release (int note) noexcept;
    void clear() noexcept { count = 0; }

    bool isEmpty() const noexcept { return count == 0; }
    int size() const noexcept { return count; }
    int mostRecent() const noexcept { return count > 0 ? keys[static_cast<size_t> (count - 1)] : -1; }

private:
    std::array<juce::uint8, 128> keys{};
    int count = 0;
};

// The voice engine: the framework's synthesiser with its voices, plus a mono
// mode in which one voice plays the most recent held key, and a key pressed or
// released while others are held slides the pitch there without a new attack.
// Voice allocation and MIDI handling in poly mode stay the framework's.
//
// Only the thread that renders plays it: the mode and the notes change there,
// between blocks or from the block's own events, which the framework handles
// under its lock. Nothing of ours takes a lock on the audio thread.
class RumoSynth final : public juce::Synthesiser
{
public:
    enum class Mode
    {
        poly,
        mono
    };

    // The voices read the parameter values, which live on with the caller.
    explicit RumoSynth (const VoiceParams& voiceParams);

    // Adds voices that keep their state side by side and render together, up to
    // VoiceBank::capacity in all.
    void addVoices (int count);

    // The rate the voices run at, from silence.
    void prepare (double newSampleRate);

    // Changing the mode releases whatever sounds with its tail-off, so nothing
    // clicks and nothing is left hanging. Between blocks.
    void setMode (Mode newMode);
    Mode getMode() const noexcept { return mode; }

    // MIDI Polyphonic Expression's lower zone (MpeZone): each member channel's
    // bend, pressure and CC 74 reach only its own note, and the manager channel's
    // bend, pedals and all-notes-off every note of the zone. Turning it on or off,
    // or a configuration message that changes the zone, releases whatever sounds
    // with its tail-off. Between blocks.
    void setMpe (bool on);
    bool isMpe() const noexcept { return mpe; }

    // The settings' part in the notes that start from here on. Between blocks.
    void setShape (const NoteShape& shape) noexcept { bank.setShape (shape); }
    void setKeyTable (const KeyTable& keys) noexcept { bank.setKeyTable (keys); }

    // Plays the block: the voices from event to event, each event at its own
    // sample whatever the block's size, MIDI before the note events of the same
    // sample; note events after the range play at its end. Between note events the
    // MIDI is the framework's to play, from a copy in room reserved up front without
    // the system-exclusive and meta events, which mean nothing to the instrument.
    void renderNextBlock (juce::AudioBuffer<float>& buffer,
                          const juce::MidiBuffer& midi,
                          const NoteEvents& notes,
                          int startSample,
                          int numSamples);
    using juce::Synthesiser::renderNextBlock;

    // What the latest note started from beside the settings: its voice's phase and
    // pitch, and the keys. A render of a captured hit starts every voice's next
    // note where the hit's started. Between blocks.
    const NoteStart& getLastStart() const noexcept { return bank.getLastStart(); }
    const KeyTable& getKeyTable() const noexcept { return bank.getKeyTable(); }
    void startNextNotesFrom (const NoteStart& start) noexcept { bank.startNextNotesFrom (start); }

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void handlePitchWheel (int midiChannel, int wheelValue) override;
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;
    void handleChannelPressure (int midiChannel, int channelPressureValue) override;

    // The sustain pedal is the framework's in both modes: in mono the voice's key
    // counts as down while any key is held, so lifting the pedal releases the
    // note exactly when no key is.

protected:
    using juce::Synthesiser::renderVoices;

    // The framework's choice of voice to steal, made without its scratch array
    // (which frees and grows its storage on every steal) and without its lock:
    // only the rendering thread steals, under the synthesiser's lock.
    juce::SynthesiserVoice*
    findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber) const override;

    // The bank's voices side by side; voices of other kinds (a synthesiser holds
    // one kind or the other) one after another, as the framework renders them.
    void renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

private:
    SlidingVoice* monoVoice() const;
    void releaseEverything();

    // What a note on the channel starts with, and the mono voice taking it on as it slides to the channel's key.
    NoteExpression expressionFor (int midiChannel) const noexcept;
    void follow (SlidingVoice* voice, int midiChannel) noexcept;

    // Each sounding note whose expression follows the channel (0: every one in the zone).
    template <typename Action>
    void forNotesOn (int midiChannel, Action&& action);
    void startNote (int midiChannel, int midiNoteNumber, float velocity);
    void play (const NoteEvent& event);

    int startingNoteId = -1; // the id of the note a note event is starting, or -1

    static constexpr int stretchBytes = 32 * 1024;
    juce::MidiBuffer stretchMidi; // the MIDI of the stretch up to the next note events

    Mode mode = Mode::poly;
    HeldKeys heldKeys;
    int monoNote = -1;                          // the key the mono voice is playing, or -1
    std::array<juce::uint8, 128> keyChannels{}; // the channel each key was last pressed on

    bool mpe = false;
    MpeZone zone;
    VoiceBank bank;
};
