#pragma once

#include "dsp/KeyTable.h"
#include "dsp/Memo.h"
#include "dsp/NoteShape.h"
#include "dsp/NoteStart.h"
#include "dsp/ToneFilter.h"
#include "dsp/VoiceConstants.h"
#include "dsp/VoiceLanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>

// Raw parameter values the voices read, owned by the processor and shared by all voices.
struct VoiceParams
{
    std::atomic<float>* sweep = nullptr;
    std::atomic<float>* punch = nullptr;
    std::atomic<float>* decay = nullptr;
    std::atomic<float>* tone = nullptr;
    std::atomic<float>* glide = nullptr;
};

// What a starting note takes from its channel: the wheel it is bent by at the
// bend range (-1: the framework's for its channel), and under MIDI Polyphonic
// Expression its own bend as a frequency factor, its level's factor and its
// tone's; the channel whose expression it follows from then on.
struct NoteExpression
{
    int channel = 0;
    int wheel = -1;
    double bend = 1.0;
    float level = 1.0f;
    float tone = 1.0f;
};

// The voices' state and their rendering, side by side. Each voice the bank makes
// keeps its state in a lane here; a block steps every sounding lane at once on
// the current vector-math path and adds each lane's output in lane order, so the
// sum is the one the voices make one after another, bit for bit.
class VoiceBank
{
public:
    static constexpr int capacity = VoiceLanes::size;

    // The parameter values live on with the caller, who owns them.
    explicit VoiceBank (const VoiceParams& voiceParams) noexcept
        : params (voiceParams)
    {
    }

    // The next free lane, for a voice to keep its state in; -1 once every lane has its voice.
    int claimLane() noexcept { return count < capacity ? count++ : -1; }
    int size() const noexcept { return count; }

    // The rate the voices run at; every tone filter starts again from rest.
    void prepare (double sampleRate) noexcept;

    // Adds the sounding voices among `lanesToRender` (bit n: the voice on lane n) to
    // the buffer's first two channels. Returns the lanes that fell silent, whose
    // notes are over.
    unsigned
    render (unsigned lanesToRender, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    // A voice taken for another note while it sounds is not cut off: its note
    // fades out on a tail of its own, a few milliseconds long, and the lane is
    // free for the next note, which fades in as it starts (no step either way).
    void handOver (int lane) noexcept;

    // Whether the note starting on the lane fades in: its voice was just handed over.
    bool takeFadeIn (int lane) noexcept;

    // Adds the tails of handed-over notes, once per stretch the voices render.
    void renderTails (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    // Per-sample factor by which a gliding note closes the gap to its pitch: the
    // Glide knob's time constant, or that times the slide's octaves when timed per octave.
    static double glideFactor (float glide, double sampleRate) noexcept;
    static double glideFactor (float glide, double sampleRate, double octaves) noexcept;

    // How many octaves apart two pitches are (0 when either is not one).
    static double octavesBetween (double fromHertz, double toHertz) noexcept;

    // The frequency factor of a wheel position (0..16383, centre 8192) at a bend
    // range: range × (position - 8192) / 8192 semitones.
    static double bendFactor (int rangeSemitones, int wheelPosition) noexcept;

    const VoiceParams& getParams() const noexcept { return params; }

    // A note's pitch in hertz, tuned: its key's in the key table, times the tune.
    double pitchOf (int midiNoteNumber) const noexcept;

    // The keys' frequencies for every note from here on; the rendering thread's, between blocks.
    void setKeyTable (const KeyTable& table) noexcept
    {
        keys = table;
        steps.valid = false;
    }
    const KeyTable& getKeyTable() const noexcept { return keys; }

    // The settings' part in every note from here on; the rendering thread's, between blocks.
    void setShape (const NoteShape& newShape) noexcept
    {
        steps.valid = steps.valid && std::equal_to<double>() (newShape.tuneRatio, shape.tuneRatio);
        shape = newShape;
    }
    const NoteShape& getShape() const noexcept { return shape; }

    // Whether the note starting now is played while another key is held; the synthesiser's, around a note-on.
    void setLegato (bool held) noexcept { legato = held; }

    // Where the note starting on the lane glides from, by the glide mode: the
    // lane's own last pitch, the last note's, or nowhere (0: its own pitch).
    double glideStartFor (int lane) noexcept;

    // The id the host gave the note starting now, or -1; the synthesiser's, around a note-on.
    void setStartingNoteId (int id) noexcept { startingNoteId = id; }
    int getStartingNoteId() const noexcept { return startingNoteId; }

    // What the note starting now takes from its channel; the synthesiser's, around a note-on.
    void setStartingExpression (const NoteExpression& expression) noexcept { startingExpression = expression; }
    const NoteExpression& getStartingExpression() const noexcept { return startingExpression; }

    VoiceLanes& getLanes() noexcept { return lanes; }

    // Where the latest note started, as its voice left its lane at its start.
    void noteStarted (int lane) noexcept
    {
        lastStart = { lanes.phase[lane], lanes.freq[lane] };
        lastLane = lane;
    }
    const NoteStart& getLastStart() const noexcept { return lastStart; }

    // Every voice's next note starts from there, as a captured hit's did, whatever
    // the glide mode would take it from; between blocks.
    void startNextNotesFrom (const NoteStart& start) noexcept
    {
        std::fill (std::begin (lanes.phase), std::end (lanes.phase), start.phase);
        std::fill (std::begin (lanes.freq), std::end (lanes.freq), start.hertz);
        startFromLane = true;
    }

private:
    // How many of the next samples a sounding lane plays: those at which its level
    // is still at or above the silence threshold.
    static int samplesSounding (const VoiceLanes& lanes, int lane, int numSamples) noexcept;

    // What every lane shares in the stretch, and each sounding lane's part of it.
    VoiceBlock blockFor (VoiceLanes& sounding, unsigned active) noexcept;

    // The pitches a glissando steps through, lowest first: every key's that
    // sounds, tuned, and the geometric midpoints between neighbours, where the
    // glide's pitch passes from one step to the next.
    struct Steps
    {
        std::array<double, 128> hertz{};
        std::array<double, 127> between{};
        int count = 0;
        bool valid = false;

        int nearest (double frequency) const noexcept;
        int moved (int step, double frequency) const noexcept;
    };
    void makeSteps() noexcept;
    const Steps* glissandoSteps() noexcept; // nullptr without a glissando

    // Steps the active lanes through the stretch, each to the sample it falls
    // silent at; under a glissando the glide's pitch moves here, a sample at a
    // time, and each lane plays its nearest step.
    static void renderLanes (VoiceLanes& sounding,
                             unsigned active,
                             const VoiceBlock& block,
                             const Steps* glissando,
                             juce::AudioBuffer<float>& buffer,
                             int startSample,
                             int numSamples) noexcept;

    // Moves every active lane's glide on from sample `from` until one of them
    // steps or `to` is reached; returns the sample the step sounds from.
    static int glideUntilAStep (VoiceLanes& sounding, unsigned active, const Steps& steps, int from, int to) noexcept;

    const VoiceParams& params;
    VoiceLanes lanes;
    VoiceLanes tails;           // the fading notes of handed-over voices
    bool tailsMaySound = false; // false once every tail has been found silent, until the next hand-over
    unsigned fadeInNext = 0;    // the lanes handed over since the last stretch
    float stealFade = 0.0f;     // per sample: the factor a tail fades out by and a note fades in by
    NoteShape shape;
    KeyTable keys;
    int startingNoteId = -1;
    NoteExpression startingExpression;
    NoteStart lastStart;
    int lastLane = -1;          // the lane the latest note started on
    bool legato = false;        // the note starting now is played while another key is held
    bool startFromLane = false; // the next note starts from its lane's pitch, as a captured hit did
    Steps steps;
    ToneFilter filter;
    ToneFilter laneFilters[capacity]; // for notes whose velocity moves the cutoff
    Memo<float, double> glideCoefficient;
    int count = 0;
    double sampleRate = 44100.0;
};
