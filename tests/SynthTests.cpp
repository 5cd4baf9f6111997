/*
 * Renders short note sequences and compares them with a second source of the same result. The mono
 * tests run MonoModel beside the rendered audio, applying each event just before the sample it
 * belongs to; other tests compare two rigs sample by sample, or the synthesiser's voice stealing
 * with that of juce::Synthesiser. SynthRig owns the parameter values and the synthesiser reading
 * them, and its render calls continue from one another, so a test can play something, then render
 * silence and count the voices left.
 */
#include "dsp/NoteEvents.h"
#include "dsp/RumoSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// The synthesiser as the processor builds it, on its own parameter values.
struct SynthRig
{
    // Declared before params and synth, since params takes their addresses and members are built
    // in this order and destroyed in reverse. The model's starting values in the mono tests repeat
    // these defaults.
    std::atomic<float> sweep{ 0.5f }, punch{ 0.4f }, decay{ 1.2f }, tone{ 2000.0f }, glide{ 0.3f };
    VoiceParams params{ &sweep, &punch, &decay, &tone, &glide };
    RumoSynth synth{ params };

    void setBendRange (int semitones)
    {
        NoteShape shape;
        shape.bendRange = semitones;
        synth.setShape (shape);
    }

    SynthRig()
    {
        synth.addSound (new RumoSound());
        synth.addVoices (4);
        synth.prepare (rate);
    }

    // Renders the events (positions from the first sample) in blocks of 512, mono.
    std::vector<float> render (const juce::MidiBuffer& events, int numSamples)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> block (1, 512);
        for (int start = 0; start < numSamples; start += 512)
        {
            // The last block is cut short: 6000 samples make eleven blocks of 512 and one of 368.
            const auto n = std::min (512, numSamples - start);
            // A JUCE synthesiser adds its voices to what the buffer holds, so the previous block
            // has to go first.
            block.clear();
            juce::MidiBuffer midi;
            // Takes the events from start up to start + n and moves them to block positions: an
            // event at 700 falls in the second block, at 700 - 512 = 188.
            midi.addEvents (events, start, n, -start);
            synth.renderNextBlock (block, midi, 0, n);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
        }
        return out;
    }

    int soundingVoices() const
    {
        int sounding = 0;
        for (int i = 0; i < synth.getNumVoices(); ++i)
            sounding += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
        return sounding;
    }
};

// GoogleTest builds a new fixture for each test, so no voice, held key or parameter value carries
// over, and the test bodies use the rig's members directly.
struct SynthFixture : ::testing::Test, SynthRig
{
};

// The voice's rules written out plainly, one sample after another, for a single
// mono voice: a new note, a slide, a bend and a release, each at a sample.
struct MonoModel
{
    // The tests fill these five by position, so their order is part of how the model is used.
    float sweep, punchAmount, decay, tone, glide;
    // A currentFreq of zero means that no note has played yet, so the first note starts at its
    // pitch instead of gliding. Phase counts in cycles, from 0 up to 1.
    double currentFreq = 0.0, targetFreq = 55.0, phase = 0.0, bend = 1.0;
    float velocityGain = 1.0f, ampEnv = 0.0f, ampCoef = 0.0f, pitchEnv = 0.0f, pitchCoef = 0.0f, punch = 0.0f;
    float releaseCoef = 1.0f;
    bool releasing = false;
    float ic1 = 0.0f, ic2 = 0.0f;

    // A note started while the last still sounds: the last fades out on its own,
    // its filter's memory with it, and the new one fades in from rest.
    std::vector<MonoModel> fadingOut{};
    // The part of the fade still to come: 1 is silent and 0 is fully in, so the sine is scaled by
    // 1 - fadeIn.
    float fadeIn = 0.0f;
    // The factor per sample for a time constant of 3 ms, which is 144 samples at 48 kHz.
    static float fadeStep() { return (float) std::exp (-1.0 / (0.003 * rate)); }

    // Equal temperament with note 69 at 440 Hz: note 57 is an octave lower, 220 Hz, and note 36 is
    // about 65.4 Hz.
    static double hz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

    // Restarts the envelopes and the punch but leaves phase and currentFreq alone, so a later note
    // carries on from the pitch the last one had reached. A note still above the silence threshold
    // is first copied whole, and next() then runs that copy beside the new note.
    void start (int note, float velocity)
    {
        // Cleared before the copy is taken, so the copy holds no tail of its own: at most one old
        // note fades, and the recursion in next() stays one level deep.
        fadingOut.clear();
        fadeIn = 0.0f;
        if (ampEnv >= 0.00001f)
        {
            auto taken = *this;
            // Both are factors per sample, so multiplying them lets a note already in release keep
            // that rate and fade faster on top of it.
            taken.releaseCoef = (releasing ? releaseCoef : 1.0f) * fadeStep();
            taken.releasing = true;
            fadingOut.push_back (taken);
            ic1 = ic2 = 0.0f;
            fadeIn = 1.0f;
        }

        // Maps a velocity of 0 to 1 onto a gain of 0.4 to 1, so the softest note still sounds: 64
        // / 127 gives about 0.70.
        velocityGain = velocity * 0.6f + 0.4f;
        if (currentFreq <= 0.0 || glide < 0.0001f)
            currentFreq = hz (note);
        targetFreq = hz (note);
        pitchEnv = 1.0f;
        ampEnv = 1.0f;
        punch = punchAmount * velocityGain;
        // Decay is a time constant in seconds: at 1.2 the level falls to 1/e after 57600 samples.
        // The pitch envelope below does the same in 30 ms, or 1440 samples.
        ampCoef = (float) std::exp (-1.0 / (decay * rate));
        pitchCoef = (float) std::exp (-1.0 / (rate * 0.03));
        releasing = false;
        releaseCoef = 1.0f;
    }

    // Moves only the target pitch. Envelopes, phase, filter and velocity gain run on, which is why
    // a slide takes no velocity.
    void slide (int note)
    {
        targetFreq = hz (note);
        if (glide < 0.0001f)
            currentFreq = targetFreq;
    }

    // The release multiplies the decay that is already running, with a time constant of 80 ms, or
    // 3840 samples.
    void release()
    {
        releasing = true;
        releaseCoef = (float) std::exp (-1.0 / (rate * 0.08));
    }

    // Produces one sample and advances all the state, so it must be called exactly once per
    // sample, after that sample's events. The order inside matters: the glide moves first, the
    // envelopes are read before they step, and the sine is taken after the phase has advanced.
    float next()
    {
        // A glide of 0.3 gives 0.09 * 250 = 22.5 ms, a time constant of 1080 samples. Below 0.1 ms
        // the coefficient is 1 and the pitch jumps.
        const auto glideMs = glide * glide * 250.0f;
        const auto glideCoef = glideMs < 0.1f ? 1.0 : 1.0 - std::exp (-1.0 / (glideMs * 0.001 * rate));
        // The cutoff is held at 0.49 of the sample rate, 23520 Hz here, because the tangent runs
        // off to infinity at half the rate.
        const auto g = (float) std::tan (std::min (tone, (float) (0.49 * rate)) * 3.141592653589793 / rate);
        const auto k = 1.3513514f, a1 = 1.0f / ((k + g) * g + 1.0f), a2 = a1 * g, a3 = a2 * g;

        currentFreq += (targetFreq - currentFreq) * glideCoef;
        const auto e = ampEnv, p = pitchEnv;
        // The pitch envelope raises the frequency by up to five times the sweep: at 0.5 a note
        // starts at 3.5 times its pitch and falls back to 1.
        const auto increment = (p * ((double) sweep * 5.0) + 1.0) * currentFreq * bend * (1.0 / rate);
        pitchEnv = p * pitchCoef;
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        const auto s = (float) std::sin (phase * 6.28318530718);
        // The punch is a few samples long: 0.4, 0.16, 0.064 and so on for a full-velocity note at
        // the default amount.
        const auto q = punch;
        punch = q * 0.4f;
        ampEnv = e * ampCoef;
        if (releasing)
            ampEnv *= releaseCoef;

        // Only the sine fades in. The punch enters at full strength, so a retriggered note keeps
        // its attack.
        const auto x = q + e * (1.0f - fadeIn) * s;
        fadeIn *= fadeStep();
        const auto d = x - ic2;
        const auto band = a1 * ic1 + a2 * d;
        const auto low = a3 * d + (a2 * ic1 + ic2);
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        const auto out = low * velocityGain;
        // The old note's copy brings its own filter memory and velocity gain, so its finished
        // output is added after this note's gain. Once it drops below the threshold it is neither
        // added nor advanced.
        return fadingOut.empty() || fadingOut[0].ampEnv < 0.00001f ? out : out + fadingOut[0].next();
    }
};

// Counts sign changes between neighbours within from up to, but not including, to. Zero counts as
// positive, and a sine gives two crossings per cycle.
int zeroCrossings (const std::vector<float>& x, int from, int to)
{
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
        crossings += (x[(size_t) i - 1] < 0.0f) != (x[(size_t) i] < 0.0f) ? 1 : 0;
    return crossings;
}
} // namespace

TEST (NoteEvents, KeepOrderBySampleEqualSamplesAsTheyCameAndDropWhatDoesNotFit)
{
    NoteEvents events;
    // Keys 1 and 3 share sample 10, so only their order of arrival can put 1 before 3.
    for (const auto& [sample, key] : { std::pair (10, 1), std::pair (5, 2), std::pair (10, 3), std::pair (0, 4) })
        events.add ({ NoteEvent::Kind::noteOn, sample, -1, 1, key, 1.0 });

    std::vector<int> keys;
    for (const auto& event : events)
        keys.push_back (event.key);
    EXPECT_EQ (keys, (std::vector<int>{ 4, 2, 1, 3 }));

    // Four events are already in, so the list is full after capacity - 4 of these and has to turn
    // the rest away without growing.
    for (int i = 0; i < 2 * NoteEvents::capacity; ++i)
        events.add ({});
    EXPECT_EQ (events.size(), NoteEvents::capacity);
}

// A host's notes as note events play exactly as the same notes by MIDI, each at
// its own sample (one sample apart too); a tuning for an id no note has and a
// host's own system-exclusive message change nothing.
TEST (NoteEvents, PlayAsTheSameMidiNotesAtTheirSamplesAndAHostsSysExPlaysNothing)
{
    SynthRig byMidi, byEvents;
    juce::AudioBuffer<float> heard (1, 4096), expected (1, 4096);
    heard.clear();
    expected.clear();

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, static_cast<juce::uint8> (100)), 17);
    midi.addEvent (juce::MidiMessage::noteOn (1, 43, static_cast<juce::uint8> (100)), 18);
    byMidi.synth.renderNextBlock (expected, midi, 0, 4096);

    NoteEvents notes;
    notes.add ({ NoteEvent::Kind::noteOn, 17, 7, 1, 36, 100 / 127.0f });
    notes.add ({ NoteEvent::Kind::noteOn, 18, 8, 1, 43, 100 / 127.0f });
    notes.add ({ NoteEvent::Kind::tuning, 3000, 99, -1, -1, 12.0 }); // an id no note has
    const juce::uint8 sysEx[] = { 0xf0, 0x7d, 'P', 'R', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x7f, 0xf7 };
    juce::MidiBuffer hostsOwn;
    hostsOwn.addEvent (sysEx, sizeof (sysEx), 0);
    byEvents.synth.renderNextBlock (heard, hostsOwn, notes, 0, 4096);

    // Compared exactly, without a tolerance: a note placed even one sample off would change the
    // output.
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (heard.getSample (0, i), expected.getSample (0, i)) << "sample " << i;
}

TEST (HeldKeys, KeepsEachKeyOnceMostRecentLastAndNeverMoreThan128)
{
    HeldKeys keys;
    // Pressing 40 again moves it rather than adding it, leaving 36, 43, 40.
    for (const auto note : { 36, 40, 43, 40 })
        keys.press (note);
    EXPECT_EQ (keys.size(), 3);
    EXPECT_EQ (keys.mostRecent(), 40) << "a key pressed again moves to the top";

    keys.release (40);
    EXPECT_EQ (keys.mostRecent(), 43);
    keys.release (99);  // never held
    keys.release (292); // out of range, and 36 as a byte
    EXPECT_EQ (keys.size(), 2);

    // Of the 145 notes in a round, 17 lie outside 0 to 127. The second and third rounds press keys
    // that are all held already, so the size must stay at 128.
    for (int round = 0; round < 3; ++round)
        for (int note = -5; note < 140; ++note)
            keys.press (note);
    EXPECT_EQ (keys.size(), 128) << "out-of-range notes are ignored and no key is held twice";
    EXPECT_EQ (keys.mostRecent(), 127);

    keys.clear();
    EXPECT_TRUE (keys.isEmpty());
    EXPECT_EQ (keys.mostRecent(), -1);
}

TEST_F (SynthFixture, MonoSlidesToASecondKeyAndBackWithoutANewAttack)
{
    synth.setMode (RumoSynth::Mode::mono);

    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
    // The soft 0.3 checks the slide as well: the model goes on with the first key's gain, so a
    // voice that took up the new velocity would differ.
    events.addEvent (juce::MidiMessage::noteOn (1, 43, 0.3f), 700); // inside the second block: a slide
    events.addEvent (juce::MidiMessage::noteOff (1, 43), 2100);     // slides back to the held 36
    events.addEvent (juce::MidiMessage::noteOff (1, 36), 3000);     // the last key: the note tails off
    const auto out = render (events, 6000);

    MonoModel model{ 0.5f, 0.4f, 1.2f, 2000.0f, 0.3f };
    for (int i = 0; i < 6000; ++i)
    {
        // Each event acts before its own sample is computed, just as a MIDI event at that position
        // does.
        if (i == 0)
            model.start (36, 1.0f);
        if (i == 700)
            model.slide (43);
        if (i == 2100)
            model.slide (36);
        if (i == 3000)
            model.release();

        ASSERT_NEAR (out[(size_t) i], model.next(), 1.0e-6f) << "sample " << i;
    }

    EXPECT_EQ (soundingVoices(), 1) << "one voice, tailing off";
    // One second is 12.5 release time constants, which alone brings the level down to about
    // 0.0000037, below the model's threshold of 0.00001.
    render ({}, 48000);
    EXPECT_EQ (soundingVoices(), 0) << "the released note frees its voice";
}

TEST_F (SynthFixture, MonoNoteAfterAllKeysAreUpIsANewAttackGlidingFromThePreviousPitch)
{
    synth.setMode (RumoSynth::Mode::mono);

    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
    events.addEvent (juce::MidiMessage::noteOff (1, 36), 1000);
    events.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 64), 1500);
    const auto out = render (events, 4000);

    MonoModel model{ 0.5f, 0.4f, 1.2f, 2000.0f, 0.3f };
    for (int i = 0; i < 4000; ++i)
    {
        if (i == 0)
            model.start (36, 1.0f);
        if (i == 1000)
            model.release();
        // Only 500 samples after the release the old note is still at almost nine tenths of its
        // level, so this start also covers the fade between two notes, while the pitch glides up
        // from note 36.
        if (i == 1500)
            model.start (48, 64 * (1.0f / 127.0f)); // as the framework reads a 7-bit velocity

        ASSERT_NEAR (out[(size_t) i], model.next(), 1.0e-6f) << "sample " << i;
    }
}

TEST_F (SynthFixture, MonoSustainPedalHoldsTheNoteUntilItLifts)
{
    synth.setMode (RumoSynth::Mode::mono);

    juce::MidiBuffer events;
    // Added before the note at the same sample. A MidiBuffer keeps events of equal position in the
    // order they were added, so the pedal is down when the key arrives.
    events.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    events.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
    events.addEvent (juce::MidiMessage::noteOff (1, 36), 100);
    render (events, 12000);
    EXPECT_EQ (soundingVoices(), 1) << "the pedal holds the released key";

    juce::MidiBuffer lift;
    lift.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
    render (lift, 48000);
    EXPECT_EQ (soundingVoices(), 0);
}

TEST_F (SynthFixture, AllNotesOffAndModeChangesLeaveNothingHanging)
{
    synth.setMode (RumoSynth::Mode::mono);
    juce::MidiBuffer keys;
    // One key per sample, so all 128 arrive within the single block rendered below.
    for (int note = 0; note < 128; ++note)
        keys.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), note);
    render (keys, 512);
    EXPECT_EQ (soundingVoices(), 1) << "mono plays one voice however many keys are held";

    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    render (off, 48000);
    EXPECT_EQ (soundingVoices(), 0);

    // Poly chords, then mono and back while they sound: every voice tails off.
    for (const auto mode : { RumoSynth::Mode::poly, RumoSynth::Mode::mono })
    {
        synth.setMode (mode);
        juce::MidiBuffer chord;
        for (const auto note : { 36, 40, 43, 47 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
        const auto before = render (chord, 1024);

        // The chord's keys are never released, so the mode change itself has to end the notes.
        synth.setMode (mode == RumoSynth::Mode::poly ? RumoSynth::Mode::mono : RumoSynth::Mode::poly);
        const auto after = render ({}, 48000);
        EXPECT_EQ (soundingVoices(), 0);

        // The voices tail off from where they were: the step across the change is
        // no larger than the signal's own steps just before it.
        float largestStep = 0.0f;
        for (size_t i = before.size() - 64; i < before.size(); ++i)
            largestStep = std::max (largestStep, std::abs (before[i] - before[i - 1]));
        // The two renders are continuous, so these are neighbouring samples. The factor of 1.5
        // leaves room for a signal whose slope is still growing.
        EXPECT_LE (std::abs (after.front() - before.back()), 1.5f * largestStep) << "no click where the mode changes";
    }
}

TEST_F (SynthFixture, WheelBendsFromItsSampleAndStartsNotesBent)
{
    // With no sweep, punch or glide the pitch is steady from the first sample, and the high cutoff
    // and long decay keep the sine clear, so counting crossings measures the frequency.
    sweep = 0.0f;
    punch = 0.0f;
    glide = 0.0f;
    tone = 8000.0f;
    decay = 4.0f;
    setBendRange (12);

    // Full up, mid-block: an octave (less one step of the wheel's 8192) from that sample.
    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, 57, 1.0f), 0);
    events.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 4800 + 100);
    const auto out = render (events, 9600 + 100);

    // Each window is 4800 samples, or 0.1 s: 44 crossings at 220 Hz before the bend and 88 at 440
    // Hz after it, give or take the two at the edges.
    EXPECT_NEAR (zeroCrossings (out, 100, 4900), 2 * 220 * 0.1, 2);
    EXPECT_NEAR (zeroCrossings (out, 4900, 9700), 2 * 440 * 0.1, 2);

    MonoModel model{ 0.0f, 0.0f, 4.0f, 8000.0f, 0.0f };
    model.start (57, 1.0f);
    for (int i = 0; i < 9700; ++i)
    {
        // The wheel's centre is 8192, so 16383 is 8191 steps up: 11.9985 of the 12 semitones, a
        // factor of about 1.99983.
        if (i == 4900)
            model.bend = std::exp2 (12.0 * 8191.0 / 8192.0 / 12.0);
        ASSERT_NEAR (out[(size_t) i], model.next(), 1.0e-6f) << "sample " << i;
    }

    // A note started while the wheel is up starts bent.
    SynthRig fresh;
    fresh.sweep = 0.0f;
    fresh.glide = 0.0f;
    fresh.tone = 8000.0f;
    fresh.setBendRange (12);
    juce::MidiBuffer bentFirst;
    bentFirst.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    bentFirst.addEvent (juce::MidiMessage::noteOn (1, 45, 1.0f), 0);
    const auto bent = fresh.render (bentFirst, 4800);
    EXPECT_NEAR (zeroCrossings (bent, 0, 4800), 2 * 220 * 0.1, 2) << "110 Hz bent up an octave";
}

TEST_F (SynthFixture, WheelAtCentreOrWithNoRangeLeavesEverySample)
{
    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
    notes.addEvent (juce::MidiMessage::noteOn (1, 43, 0.7f), 300);
    notes.addEvent (juce::MidiMessage::noteOff (1, 36), 2000);
    const auto plain = render (notes, 4096);

    // The same notes with the wheel moving: range 0 ignores it, range 2 at centre is no bend.
    for (const auto& [range, wheel] : { std::pair{ 0, 16383 }, std::pair{ 0, 0 }, std::pair{ 2, 8192 } })
    {
        // The copy already holds the first note at sample 0, so the wheel added there comes after
        // it and bends a sounding note. The one at 1234 falls between two note events.
        juce::MidiBuffer withWheel (notes);
        withWheel.addEvent (juce::MidiMessage::pitchWheel (1, wheel), 0);
        withWheel.addEvent (juce::MidiMessage::pitchWheel (1, wheel), 1234);

        SynthRig fresh;
        fresh.setBendRange (range);
        EXPECT_EQ (fresh.render (withWheel, 4096), plain) << "range " << range << ", wheel " << wheel;
    }
}

namespace
{
// A voice that sounds until it is cut, whatever it is asked to render: where a
// voice is stolen then depends only on the notes, the pedal and the choice.
struct HeldVoice final : juce::SynthesiserVoice
{
    bool canPlaySound (juce::SynthesiserSound*) override { return true; }
    void startNote (int, float, juce::SynthesiserSound*, int) override {}
    // With a tail allowed the note stays assigned, so a released voice still counts as playing. A
    // stolen voice is stopped without a tail and must clear its note at once, or the framework
    // could not reuse it.
    void stopNote (float, bool allowTailOff) override
    {
        if (! allowTailOff)
            clearCurrentNote();
    }
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}
    using juce::SynthesiserVoice::renderNextBlock;
    // Overriding this one overload hides the base class's double-precision one, which the using
    // line above brings back.
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
};

// Sorted, so that two synthesisers match when they sound the same notes, whichever voice holds
// each. An idle voice reports -1.
std::vector<int> notesPlaying (const juce::Synthesiser& synth)
{
    std::vector<int> notes;
    for (int i = 0; i < synth.getNumVoices(); ++i)
        notes.push_back (synth.getVoice (i)->getCurrentlyPlayingNote());
    std::sort (notes.begin(), notes.end());
    return notes;
}
} // namespace

TEST_F (SynthFixture, StealsTheVoiceTheFrameworksSynthesiserWould)
{
    juce::Synthesiser framework;
    framework.addSound (new RumoSound());
    // The same number of voices as the rig, since the choice of what to steal depends on it.
    for (int i = 0; i < 4; ++i)
        framework.addVoice (new HeldVoice());
    framework.setNoteStealingEnabled (true);
    framework.setCurrentPlaybackSampleRate (rate);

    // Notes held, released (still sounding) and repeated, with the pedal, five
    // thousand events; nothing renders, so a released note sounds until stolen.
    juce::Random random (24);
    for (int event = 0; event < 5000; ++event)
    {
        // Drawn once, outside the inner loop, so both synthesisers get the same event. Twelve
        // notes over four voices keep the stealing busy, with six events in ten a key down, three
        // a key up and one a pedal move.
        const auto note = 30 + random.nextInt (12);
        const auto kind = random.nextInt (10);
        for (auto* each : { static_cast<juce::Synthesiser*> (&synth), &framework })
        {
            if (kind < 6)
                each->noteOn (1, note, 0.8f);
            else if (kind < 9)
                each->noteOff (1, note, 0.0f, true);
            else
                each->handleSustainPedal (1, note % 2 == 0);
        }

        ASSERT_EQ (notesPlaying (synth), notesPlaying (framework)) << "after event " << event;
    }
}
