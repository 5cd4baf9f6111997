// MIDI Polyphonic Expression, measured in the sound: MIDI files written here and
// read as rumo-render reads them, rendered through the offline renderer with a
// clean tone (no sweep, punch or glide, the level held, the drive at its least),
// each note's pitch read from the peak of the output's spectrum.

#include "helpers/TestHelpers.h"
#include "offline/MidiFile.h"
#include "offline/OfflineRender.h"

#include <gtest/gtest.h>

#include <complex>

using namespace testing_helpers;

namespace
{
constexpr double rate = 48000.0;

struct Timed
{
    double seconds;
    juce::MidiMessage message;
};
using Stream = std::vector<Timed>;

Stream operator+ (Stream a, const Stream& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

Stream on (double at, int channel, int note, float velocity = 0.6f)
{
    return { { at, juce::MidiMessage::noteOn (channel, note, velocity) } };
}
Stream off (double at, int channel, int note) { return { { at, juce::MidiMessage::noteOff (channel, note) } }; }
Stream wheel (double at, int channel, int position)
{
    return { { at, juce::MidiMessage::pitchWheel (channel, position) } };
}
Stream pressure (double at, int channel, int value)
{
    return { { at, juce::MidiMessage::channelPressureChange (channel, value) } };
}
Stream cc (double at, int channel, int number, int value)
{
    return { { at, juce::MidiMessage::controllerEvent (channel, number, value) } };
}

// A registered parameter set by data entry: the zone's configuration is RPN 6 on
// channel 1, the members' bend range RPN 0 on a member channel.
Stream rpn (double at, int channel, int parameter, int value)
{
    return cc (at, channel, 101, parameter >> 7) + cc (at, channel, 100, parameter & 0x7f) + cc (at, channel, 6, value);
}

// The wheel position that bends by the semitones at the range.
int bentBy (double semitones, int range) { return 8192 + juce::roundToInt (semitones / range * 8192.0); }

// The events as a standard MIDI file (960 ticks a quarter at 120 bpm: 1920 a
// second), read back as rumo-render reads one.
juce::MidiMessageSequence throughAMidiFile (const Stream& events)
{
    juce::MidiMessageSequence track;
    for (const auto& event : events)
        track.addEvent (event.message, event.seconds * 1920.0);
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    juce::MemoryOutputStream written;
    file.writeTo (written);

    juce::MemoryInputStream bytes (written.getData(), written.getDataSize(), false);
    juce::MidiMessageSequence read;
    EXPECT_TRUE (offline::readMidiFile (bytes, read).wasOk());
    return read;
}

struct Play
{
    bool mpe = true;
    int bendRange = 2;
    Settings::VoiceMode mode = Settings::VoiceMode::poly;
    float tone = 8000.0f;
    int blockSize = 512;
    std::optional<double> tail; // otherwise until silent
    float velocitySetting = 60; // % (the setting's default)
};

juce::AudioBuffer<float> render (const Stream& events, const Play& how = {}, offline::Ending* ending = nullptr)
{
    RumoProcessor processor;
    for (const auto* id : { Params::sweep, Params::punch, Params::glide, Params::drive })
        setPlainValue (processor, id, 0.0f);
    setPlainValue (processor, Params::tone, how.tone);
    setPlainValue (processor, Params::decay, 0.2f); // after the release
    Settings::Values settings;
    settings.mpe = how.mpe;
    settings.bendRange = how.bendRange;
    settings.voiceMode = how.mode;
    settings.envelope = Settings::Envelope::hold;
    settings.velocity = static_cast<int> (how.velocitySetting);
    processor.state.setSettings (settings, juce::dontSendNotification);

    offline::Spec spec;
    spec.sampleRate = rate;
    spec.blockSize = how.blockSize;
    spec.tail = how.tail;
    return offline::render (processor, throughAMidiFile (events), spec, {}, ending);
}

// The magnitude of the output's Hann-windowed spectrum at a frequency, over a stretch in seconds.
double magnitudeAt (const juce::AudioBuffer<float>& out, double from, double to, double hertz)
{
    const auto first = static_cast<int> (from * rate);
    const auto n = static_cast<int> ((to - from) * rate);
    const auto step = std::polar (1.0, -juce::MathConstants<double>::twoPi * hertz / rate);
    std::complex<double> turn = 1.0, sum = 0.0;
    for (int i = 0; i < n; ++i, turn *= step)
        sum += turn * (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / n)) *
               static_cast<double> (out.getSample (0, first + i));
    return std::abs (sum) * 4.0 / n;
}

// The strongest partial between two frequencies: a quarter-hertz grid, then the peak to a thousandth of a hertz.
double partial (const juce::AudioBuffer<float>& out, double from, double to, double lowHz, double highHz)
{
    auto best = lowHz;
    auto bestMagnitude = 0.0;
    for (auto f = lowHz; f <= highHz; f += 0.25)
        if (const auto m = magnitudeAt (out, from, to, f); m > bestMagnitude)
            std::tie (best, bestMagnitude) = std::pair (f, m);

    auto low = best - 0.25, high = best + 0.25;
    while (high - low > 0.001)
    {
        const auto a = low + (high - low) / 3.0, b = high - (high - low) / 3.0;
        if (magnitudeAt (out, from, to, a) < magnitudeAt (out, from, to, b))
            low = a;
        else
            high = b;
    }
    return 0.5 * (low + high);
}

double hertzOf (int key, double semitones) { return 440.0 * std::pow (2.0, (key - 69 + semitones) / 12.0); }

// How far the note's pitch is from its key bent by the semitones, in cents, searched within a semitone of there.
double centsOff (const juce::AudioBuffer<float>& out, double from, double to, int key, double semitones)
{
    const auto expected = hertzOf (key, semitones);
    const auto found = partial (out, from, to, expected * 0.944, expected * 1.059);
    return 1200.0 * std::log2 (found / expected);
}
} // namespace

// Two notes held on channels 2 and 3 (48, 130.8 Hz, and 57, 220 Hz): channel 3
// bent up 2 semitones at the members' 48, then the manager channel up 1 at the
// bend range of 2. Each stretch: where each note's pitch is, in cents from its key.
TEST (Mpe, EachNoteBendsOnItsOwnChannelAndTheManagerChannelBendsThemAll)
{
    const auto out = render (on (0.0, 2, 48) + on (0.0, 3, 57) + wheel (0.5, 3, bentBy (2.0, 48)) +
                             wheel (1.5, 1, bentBy (1.0, 2)) + off (2.5, 2, 48) + off (2.5, 3, 57));

    struct Stretch
    {
        const char* what;
        double from, to;
        double two, three; // the semitones each note should be bent by
    } const stretches[] = {
        { "unbent", 0.1, 0.5, 0.0, 0.0 },
        { "channel 3 bent", 0.6, 1.5, 0.0, 2.0 },
        { "the manager bent too", 1.6, 2.5, 1.0, 3.0 },
    };
    for (const auto& s : stretches)
    {
        const auto onTwo = centsOff (out, s.from, s.to, 48, s.two);
        const auto onThree = centsOff (out, s.from, s.to, 57, s.three);
        std::printf ("%s: channel 2 %+.2f ct, channel 3 %+.2f ct off\n", s.what, onTwo, onThree);
        EXPECT_NEAR (onTwo, 0.0, 5.0) << s.what;
        EXPECT_NEAR (onThree, 0.0, 5.0) << s.what;
    }
}

// A note on channel 2 played alone, and with another member channel's bend,
// pressure and CC 74, and the manager channel's pressure and CC 74 (which reach
// no note): the same samples.
TEST (Mpe, WhatAnotherChannelSendsLeavesANoteAlone)
{
    const auto alone = on (0.0, 2, 48) + off (0.5, 2, 48);
    const auto others = wheel (0.1, 3, 0) + pressure (0.1, 3, 127) + cc (0.1, 3, 74, 0) + wheel (0.2, 16, 16383) +
                        pressure (0.2, 1, 127) + cc (0.2, 1, 74, 127);
    EXPECT_TRUE (identical (render (alone), render (alone + others)));
}

// A held note, and from half a second on its channel's pressure or CC 74: the
// level of its fundamental before and after, in dB. Pressure raises the level up
// to twice at full; CC 74 moves the tone's cutoff two octaves either way of the
// knob's (here 200 Hz: the 440 Hz fundamental, 13.7 dB down there, is far above
// a cutoff of 50 Hz at 0 and under one of 782 Hz at 127). Quiet notes, where the
// drive is all but straight.
TEST (Mpe, PressureRaisesItsNotesLevelAndCc74MovesItsTone)
{
    struct Case
    {
        const char* what;
        Stream event;
        double low, high; // the change in dB
    } const cases[] = {
        { "full pressure", pressure (0.5, 2, 127), 5.8, 6.2 },
        { "half pressure", pressure (0.5, 2, 64), 3.4, 3.8 },
        { "pressure on the manager channel", pressure (0.5, 1, 127), -0.01, 0.01 },
        { "CC 74 at 0", cc (0.5, 2, 74, 0), -26.0, -19.0 },
        { "CC 74 at 127", cc (0.5, 2, 74, 127), 12.0, 15.0 },
        { "CC 74 on the manager channel", cc (0.5, 1, 74, 0), -0.01, 0.01 },
    };
    for (const auto& c : cases)
    {
        Play how;
        how.tone = 200.0f;
        how.velocitySetting = 100; // the note's gain is its velocity
        const auto out = render (on (0.0, 2, 69, 0.05f) + c.event + off (1.0, 2, 69), how);
        const auto change = juce::Decibels::gainToDecibels (magnitudeAt (out, 0.55, 0.95, 440.0) /
                                                            magnitudeAt (out, 0.05, 0.45, 440.0));
        std::printf ("%s: %+.2f dB\n", c.what, change);
        EXPECT_GT (change, c.low) << c.what;
        EXPECT_LT (change, c.high) << c.what;
    }
}

// A slide in mono to a key on another channel takes that channel's bend, and back.
TEST (Mpe, AMonoSlideFollowsTheChannelOfItsKey)
{
    Play how;
    how.mode = Settings::VoiceMode::mono;
    const auto out = render (wheel (0.0, 3, bentBy (2.0, 48)) + on (0.0, 2, 48) + on (0.5, 3, 55) + off (1.0, 3, 55) +
                                 off (1.5, 2, 48),
                             how);
    EXPECT_NEAR (centsOff (out, 0.05, 0.5, 48, 0.0), 0.0, 5.0);
    EXPECT_NEAR (centsOff (out, 0.55, 1.0, 55, 2.0), 0.0, 5.0);
    EXPECT_NEAR (centsOff (out, 1.05, 1.5, 48, 0.0), 0.0, 5.0);
}

// Streams no controller should send: each plays finite samples, and every note
// ends (none still sounding a minute after the last event).
TEST (Mpe, BadStreamsChangeNothingUnsafely)
{
    const auto notes = on (0.0, 2, 48) + on (0.0, 3, 57) + on (0.05, 9, 60);
    const auto offs = off (0.9, 2, 48) + off (0.9, 3, 57) + off (0.9, 9, 60);
    struct Case
    {
        const char* what;
        Stream events;
    } const cases[] = {
        { "values past their ranges",
          rpn (0.0, 1, 6, 127) + rpn (0.0, 2, 0, 127) + notes + wheel (0.1, 2, 0) + wheel (0.1, 3, 16383) +
              pressure (0.2, 2, 127) + cc (0.2, 3, 74, 0) + cc (0.2, 2, 74, 127) + rpn (0.3, 3, 0, 0) + offs },
        { "a configuration mid-note that leaves the notes' channels out", notes + rpn (0.3, 1, 6, 1) },
        { "notes on the manager channel",
          on (0.0, 1, 48) + wheel (0.2, 1, 0) + wheel (0.2, 2, 16383) + off (0.9, 1, 48) },
        { "a data entry with no parameter chosen", notes + cc (0.2, 2, 6, 0) + cc (0.2, 1, 6, 0) + offs },
        { "a non-registered parameter", notes + cc (0.2, 1, 99, 0) + cc (0.2, 1, 98, 6) + cc (0.2, 1, 6, 0) + offs },
    };
    for (const auto& c : cases)
    {
        offline::Ending ending;
        const auto out = render (c.events, {}, &ending);
        EXPECT_TRUE (allFinite (out)) << c.what;
        EXPECT_FALSE (ending.reachedLimit) << c.what;
    }

    // A zone of no members turns it off: every channel plays as without MPE.
    const auto none = rpn (0.0, 1, 6, 0) + notes + wheel (0.2, 2, 12000) + pressure (0.2, 3, 127) + offs;
    Play off;
    off.mpe = false;
    EXPECT_TRUE (identical (render (none), render (none, off)));
}

// The same samples at any block size, in both voice modes: notes, bends, pressure
// and CC 74 on several members, the manager's bend and pedal, a new bend range and
// a new zone mid-stream.
TEST (Mpe, TheSameSamplesAtAnyBlockSize)
{
    const auto events = on (0.0, 2, 48) + on (0.01, 3, 55) + wheel (0.02, 3, 9000) + pressure (0.03, 2, 90) +
                        cc (0.04, 3, 74, 20) + wheel (0.05, 1, 12000) + cc (0.06, 1, 64, 127) + off (0.07, 2, 48) +
                        rpn (0.08, 4, 0, 12) + on (0.09, 4, 60) + wheel (0.1, 4, 3000) + cc (0.12, 1, 64, 0) +
                        rpn (0.15, 1, 6, 7) + on (0.16, 5, 43) + wheel (0.17, 5, 16000) + off (0.3, 5, 43) +
                        off (0.3, 3, 55) + off (0.3, 4, 60);
    for (const auto mode : { Settings::VoiceMode::poly, Settings::VoiceMode::mono })
    {
        Play how;
        how.mode = mode;
        how.tail = 0.5;
        const auto reference = render (events, how);
        for (const auto size : { 1, 7, 64, 4096 })
        {
            how.blockSize = size;
            EXPECT_TRUE (identical (render (events, how), reference)) << "blocks of " << size;
        }
    }
}
