// The sound designer's settings, each measured in the sound it makes.

#include "dsp/DcFilter.h"
#include "dsp/RumoSynth.h"
#include "helpers/TestHelpers.h"
#include "state/Params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

using namespace testing_helpers;

namespace
{
constexpr double rate = 48000.0;

// Every crossing, up or down: the instantaneous frequency between two of them is
// half a cycle over the time between.
std::vector<double> crossings (const std::vector<float>& x)
{
    std::vector<double> at;
    for (size_t i = 1; i < x.size(); ++i)
        if ((x[i - 1] < 0.0f) != (x[i] < 0.0f))
            at.push_back (static_cast<double> (i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    return at;
}

float peak (const std::vector<float>& x, size_t from, size_t to)
{
    auto most = 0.0f;
    for (auto i = from; i < std::min (to, x.size()); ++i)
        most = std::max (most, std::abs (x[i]));
    return most;
}

double mean (const juce::AudioBuffer<float>& out, int from, int to)
{
    const auto* x = out.getReadPointer (0);
    return std::accumulate (x + from, x + to, 0.0) / (to - from);
}

// The voices alone, without the output stage, so levels and pitches come out
// linearly: a note's sine with the parameters given and the settings as the
// processor hands them to the voices.
struct Voices
{
    std::atomic<float> sweep{ 0.0f }, punch{ 0.0f }, decay{ 2.0f }, tone{ 8000.0f }, glide{ 0.0f };
    VoiceParams params{ &sweep, &punch, &decay, &tone, &glide };
    RumoSynth synth{ params };

    explicit Voices (const Settings::Values& settings = {})
    {
        synth.addSound (new RumoSound());
        synth.addVoices (4);
        synth.prepare (rate);
        synth.setShape (RumoProcessor::noteShapeOf (settings));
    }

    // A note from the first sample, its key let go at releaseAt (never when negative).
    std::vector<float> play (int note, float velocity, int numSamples, int releaseAt = -1)
    {
        juce::MidiBuffer events;
        events.addEvent (juce::MidiMessage::noteOn (1, note, velocity), 0);
        if (releaseAt >= 0)
            events.addEvent (juce::MidiMessage::noteOff (1, note), releaseAt);

        juce::AudioBuffer<float> out (1, numSamples);
        out.clear();
        synth.renderNextBlock (out, events, 0, numSamples);
        return { out.getReadPointer (0), out.getReadPointer (0) + numSamples };
    }
};

Settings::Values with (const std::function<void (Settings::Values&)>& change)
{
    Settings::Values settings;
    change (settings);
    return settings;
}
} // namespace

TEST (SoundDesign, TuneMovesTheFundamentalByItsSemitonesAndCentsExactly)
{
    const struct
    {
        int semitones, cents;
    } cases[] = { { 0, 0 }, { -3, 0 }, { 24, 0 }, { 0, 37 }, { 7, -12 }, { -24, -100 } };

    for (const auto& c : cases)
    {
        const auto measured = heldFundamental (with (
                                                   [&] (Settings::Values& s)
                                                   {
                                                       s.tune = c.semitones;
                                                       s.fineTune = c.cents;
                                                   }),
                                               {},
                                               36);
        const auto expected = 65.40639132514966 * std::exp2 ((c.semitones * 100 + c.cents) / 1200.0);
        EXPECT_NEAR (1200.0 * std::log2 (measured / expected), 0.0, 0.01)
            << c.semitones << " st " << c.cents << " ct: " << measured << " Hz";
    }
}

TEST (SoundDesign, VelocitySetsTheLevelThePunchAndTheSweepDepth)
{
    // The level against velocity: 1 - sensitivity at the softest, 1 at the loudest.
    for (const auto sensitivity : { 0, 60, 100 })
    {
        Voices loudest (with ([&] (Settings::Values& s) { s.velocity = sensitivity; }));
        const auto full = peak (loudest.play (45, 1.0f, 4800), 2400, 4800);

        for (const auto velocity : { 32 / 127.0f, 64 / 127.0f }) // as MIDI carries them
        {
            Voices voices (with ([&] (Settings::Values& s) { s.velocity = sensitivity; }));
            const auto level = peak (voices.play (45, velocity, 4800), 2400, 4800);
            const auto fraction = static_cast<float> (sensitivity) / 100.0f;
            const auto expected = (1.0f - fraction) + fraction * velocity;
            EXPECT_NEAR (level / full, expected, 0.002) << sensitivity << " % at velocity " << velocity;
        }
    }

    // The punch alone (the same note with and without it) follows velocity by its
    // own share on top of the gain, which reaches it twice.
    const auto punchPeak = [] (int share, float velocity)
    {
        const auto settings = with ([&] (Settings::Values& s) { s.velocityToPunch = share; });
        Voices plain (settings), punched (settings);
        punched.punch = 1.0f;
        auto click = punched.play (45, velocity, 480);
        const auto without = plain.play (45, velocity, 480);
        for (size_t i = 0; i < click.size(); ++i)
            click[i] -= without[i];
        return peak (click, 0, click.size());
    };
    const auto half = 64 / 127.0f;
    for (const auto share : { 0, 50, 100 })
    {
        const auto gain = 0.4f + 0.6f * half;
        const auto fraction = static_cast<float> (share) / 100.0f;
        const auto expected = gain * gain * ((1.0f - fraction) + fraction * half);
        EXPECT_NEAR (punchPeak (share, half) / punchPeak (share, 1.0f), expected, 1.0e-4) << share << " %";
    }
}

namespace
{
// The sweep's depth and time constant, fitted to the instantaneous frequency of a
// swept note: f(t) = f0 (1 + depth e^(-t / tau)).
struct Sweep
{
    double depth = 0.0, seconds = 0.0;
};

Sweep measureSweep (const std::vector<float>& x, double f0)
{
    const auto at = crossings (x);
    std::vector<double> t, y;
    for (size_t i = 1; i < at.size(); ++i)
    {
        const auto f = rate / (2.0 * (at[i] - at[i - 1]));
        if (f / f0 - 1.0 > 0.05)
        {
            t.push_back ((at[i] + at[i - 1]) * 0.5 / rate);
            y.push_back (std::log (f / f0 - 1.0));
        }
    }

    const auto n = static_cast<double> (t.size());
    const auto tMean = std::accumulate (t.begin(), t.end(), 0.0) / n;
    const auto yMean = std::accumulate (y.begin(), y.end(), 0.0) / n;
    double sxy = 0.0, sxx = 0.0;
    for (size_t i = 0; i < t.size(); ++i)
    {
        sxy += (t[i] - tMean) * (y[i] - yMean);
        sxx += (t[i] - tMean) * (t[i] - tMean);
    }
    const auto slope = sxy / sxx;
    return { std::exp (yMean - slope * tMean), -1.0 / slope };
}
} // namespace

TEST (SoundDesign, SweepTimeIsTheTimeConstantOfTheInstantaneousFrequency)
{
    const auto f0 = 261.6255653005986; // note 60
    for (const auto ms : { 10, 30, 120 })
    {
        Voices voices (with ([&] (Settings::Values& s) { s.sweepTime = ms; }));
        voices.sweep = 1.0f;
        const auto swept = measureSweep (voices.play (60, 1.0f, static_cast<int> (rate * ms * 0.006)), f0);
        EXPECT_NEAR (swept.seconds * 1000.0, ms, ms * 0.01) << ms << " ms";
        EXPECT_NEAR (swept.depth, 5.0, 0.1) << ms << " ms";
    }

    // Velocity reaches the depth by its share: half of it at half velocity.
    Voices voices (with ([] (Settings::Values& s) { s.velocityToSweep = 100; }));
    voices.sweep = 1.0f;
    EXPECT_NEAR (measureSweep (voices.play (60, 64 / 127.0f, 9600), f0).depth, 5.0 * 64 / 127.0, 0.05);
}

TEST (SoundDesign, HoldKeepsTheLevelWhileTheKeyIsDownAndDecaysFromTheRelease)
{
    const auto second = static_cast<size_t> (rate);
    const auto window = [&] (const std::vector<float>& x, double at)
    {
        const auto from = static_cast<size_t> (at * rate);
        return peak (x, from, from + second / 20);
    };

    Voices held (with ([] (Settings::Values& s) { s.envelope = Settings::Envelope::hold; }));
    held.decay = 0.3f;
    const auto out = held.play (45, 1.0f, static_cast<int> (rate * 7), static_cast<int> (rate * 3));
    const auto level = window (out, 0.2);
    EXPECT_NEAR (window (out, 2.9) / level, 1.0, 0.001) << "the level at 3 s, key down";
    EXPECT_NEAR (window (out, 3.3) / level, std::exp (-0.3 / 0.3), 0.05) << "0.3 s after the release";

    Voices oneShot;
    oneShot.decay = 0.3f;
    EXPECT_LT (window (oneShot.play (45, 1.0f, static_cast<int> (rate * 4), static_cast<int> (rate * 3)), 2.9),
               level * 1.0e-4f);

    // Released, a held note frees its voice as a one-shot note does, 11.5 decays on.
    EXPECT_FALSE (held.synth.getVoice (0)->isVoiceActive());
}

TEST (SoundDesign, RestartedHitsAreBitIdenticalAndContinuedOnesAreNot)
{
    for (const auto phase : { Settings::Phase::restart, Settings::Phase::carryOn })
    {
        auto processor = makePreparedProcessor (rate, 256);
        processor->state.setSettings (with ([&] (Settings::Values& s) { s.phase = phase; }), juce::dontSendNotification);
        processSilence (*processor, 8); // the drive and volume ramps settle

        // Two hits of the same note, each let go and over before the next, each
        // at the start of a block (a voice frees itself at the end of a block).
        const auto hitLength = 256 * 282;
        auto first = noteOn (36, 1.0f, 0);
        first.addEvent (juce::MidiMessage::noteOff (1, 36), 9000);
        auto events = first;
        events.addEvents (first, 0, -1, hitLength);
        const auto out = render (*processor, events, 2 * hitLength, 256);
        ASSERT_FALSE (processor->isSounding());

        const auto* x = out.getReadPointer (0);
        const auto same = std::equal (x, x + hitLength, x + hitLength);
        EXPECT_EQ (same, phase == Settings::Phase::restart)
            << (phase == Settings::Phase::restart ? "restart" : "continue");
    }
}

TEST (SoundDesign, TheDcFilterTakesTheDrivesOffsetOutWithoutAClick)
{
    const auto hit = [] (bool dcFilter, const std::function<void (RumoProcessor&, int)>& everyBlock = {})
    {
        auto processor = makePreparedProcessor (rate, 480);
        processor->state.setSettings (with ([&] (Settings::Values& s) { s.dcFilter = dcFilter; }),
                                juce::dontSendNotification);
        processSilence (*processor, 8, 480); // the drive and volume ramps settle
        auto events = noteOn (36, 1.0f, 0);
        events.addEvent (juce::MidiMessage::noteOff (1, 36), static_cast<int> (rate / 2));
        return render (*processor,
                       events,
                       static_cast<int> (rate * 3),
                       480,
                       [&] (int block)
                       {
                           if (everyBlock)
                               everyBlock (*processor, block);
                       });
    };

    // Classic 808 at C1: the drive's bias leaves a mean well below zero, which the filter takes out.
    const auto length = static_cast<int> (rate * 3);
    EXPECT_LT (mean (hit (false), 0, length), -0.01);
    EXPECT_LT (std::abs (mean (hit (true), 0, length)), 1.0e-4);

    // Switched on and off again while the note sounds, the output never steps:
    // no sample moves further from the last than the note's own steepest slope.
    const auto plain = hit (false);
    const auto switched =
        hit (false,
             [] (RumoProcessor& p, int block)
             {
                 p.state.setSettings (with ([&] (Settings::Values& s) { s.dcFilter = block >= 10 && block < 25; }),
                                juce::dontSendNotification);
             });
    auto steepest = 0.0f, steepestSwitched = 0.0f;
    for (int i = 1; i < length; ++i)
    {
        steepest = std::max (steepest, std::abs (plain.getSample (0, i) - plain.getSample (0, i - 1)));
        steepestSwitched =
            std::max (steepestSwitched, std::abs (switched.getSample (0, i) - switched.getSample (0, i - 1)));
    }
    EXPECT_LE (steepestSwitched, steepest * 1.01f);
}

TEST (SoundDesign, TheDcFilterOnA30HzSineCostsATenthOfADecibel)
{
    DcFilter filter;
    filter.reset (rate);
    filter.setOn (true);

    std::vector<float> x (static_cast<size_t> (rate * 2));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.2f + 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 30.0 *
                                                           static_cast<double> (i) / rate));
    filter.process (x.data(), static_cast<int> (x.size()), 0);

    // The last second: its level, its mean, and the lag of its rising crossings behind the sine's.
    const auto from = static_cast<size_t> (rate);
    const auto level = peak (x, from, x.size());
    const auto residue = std::accumulate (x.begin() + static_cast<long> (from), x.end(), 0.0) / rate;
    const auto ups = risingCrossings (x.data(), static_cast<int> (from), static_cast<int> (x.size()));
    const auto cycle = rate / 30.0;
    const auto lead = 360.0 * (std::ceil (ups.front() / cycle) * cycle - ups.front()) / cycle;

    EXPECT_NEAR (juce::Decibels::gainToDecibels (level / 0.5f), -0.12, 0.01);
    EXPECT_NEAR (lead, 9.4, 0.2);
    EXPECT_LT (std::abs (residue), 1.0e-6);
}
