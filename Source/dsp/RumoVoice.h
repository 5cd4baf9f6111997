#pragma once

#include "dsp/VoiceBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The one sound of the synthesiser: every note, every channel.
class RumoSound final : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

// A voice that can move a sounding note to another pitch without a new attack:
// the level carries on and the pitch glides there from wherever it is.
class SlidingVoice : public juce::SynthesiserVoice
{
public:
    virtual void slideTo (int midiNoteNumber) noexcept = 0;
};

// One kick/bass note: a swept, gliding sine plus a punch click, under an
// exponential envelope, through the tone filter. Its state lives in its lane of
// the bank that made it, which renders the voices side by side.
class RumoVoice final : public SlidingVoice
{
public:
    RumoVoice (VoiceBank& owner, int laneIndex) noexcept
        : bank (owner)
        , lane (laneIndex)
    {
    }

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void
    startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPosition) override;
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    void slideTo (int midiNoteNumber) noexcept override;

    // The id the host started the note with, or -1.
    int getNoteId() const noexcept;

    // The host's tuning (semitones) or volume (linear amplitude) for this note, from now on.
    void setTuning (double semitones) noexcept;
    void setVolume (double amplitude) noexcept;

    // Under MIDI Polyphonic Expression, the note's own: its bend as a frequency
    // factor, its level's factor from the pressure and its tone's from CC 74, from now on.
    void setNoteBend (double factor) noexcept;
    void setPressure (float level) noexcept;
    void setTimbre (float toneFactor) noexcept;

    // The channel whose expression the note follows, and following another's (a mono slide to its key).
    int getExpressionChannel() const noexcept { return channel; }
    void follow (const NoteExpression& expression) noexcept;

    // Its lane has fallen silent: the note is over.
    void fellSilent() noexcept { clearCurrentNote(); }

private:
    VoiceBank& bank;
    const int lane;
    int channel = 0;
};
