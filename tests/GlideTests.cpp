// The glide's law, its modes, the glissando and what velocity does to the tone
// and the decay, each measured in the pitch or the level of a clean sine.

#include "dsp/RumoSynth.h"
#include "helpers/TestHelpers.h"
#include "tuning/ScalaMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace testing_helpers;

namespace
{
constexpr double rate = 48000.0;

// The voices alone, no sweep or punch, a long decay and an open filter: what
// comes out is a sine whose every half cycle tells its pitch.
struct Voices
{
    std::atomic<float> sweep{ 0.0f }, punch{ 0.0f }, decay{ 3.0f }, tone{ 8000.0f }, glide{ 0.6f };
    VoiceParams params{ &sweep, &punch, &decay, &tone, &glide };
    RumoSynth synth{ params };

    explicit Voices (const Settings::Values& settings = {})
    {
        synth.addSound (new RumoSound());
        synth.addVoices (4);
        synth.prepare (rate);
        synth.setMode (settings.voiceMode == Settings::VoiceMode::mono ? RumoSynth::Mode::mono : RumoSynth::Mode::poly);
        synth.setShape (RumoProcessor::noteShapeOf (settings));
    }

    std::vector<float> play (const juce::MidiBuffer& events, int numSamples)
    {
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

// Each half cycle's pitch in hertz, at the time (in samples) of its middle.
struct HalfCycle
{
    double at, hertz;
};

std::vector<HalfCycle> halfCycles (const std::vector<float>& x, size_t from = 0)
{
    std::vector<double> crossings;
    for (auto i = std::max<size_t> (1, from); i < x.size(); ++i)
        if ((x[i - 1] < 0.0f) != (x[i] < 0.0f))
            crossings.push_back (static_cast<double> (i - 1) + x[i - 1] / (x[i - 1] - x[i]));

    std::vector<HalfCycle> cycles;
    for (size_t i = 1; i < crossings.size(); ++i)
        cycles.push_back ({ (crossings[i] + crossings[i - 1]) / 2, rate / (2 * (crossings[i] - crossings[i - 1])) });
    return cycles;
}

double hertzOf (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

// A mono legato slide from one key to another, pressed at `at`.
juce::MidiBuffer legato (int from, int to, int at)
{
    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, from, 1.0f), 0);
    events.addEvent (juce::MidiMessage::noteOn (1, to, 1.0f), at);
    return events;
}

// How long after the second key the pitch takes to cover 90 % of the way, in seconds.
double slideSeconds (Settings::GlideLaw law, int from, int to)
{
    Voices voices (with (
        [&] (Settings::Values& s)
        {
            s.voiceMode = Settings::VoiceMode::mono;
            s.glideLaw = law;
        }));
    constexpr int at = 4800;
    const auto out = voices.play (legato (from, to, at), static_cast<int> (rate * 2));
    const auto goal = hertzOf (from) + 0.9 * (hertzOf (to) - hertzOf (from));
    for (const auto& cycle : halfCycles (out, at))
        if ((cycle.hertz - goal) * (hertzOf (to) > hertzOf (from) ? 1.0 : -1.0) >= 0.0)
            return (cycle.at - at) / rate;
    return -1.0;
}
} // namespace

TEST (Glide, UnderTheTimeLawEverySlideTakesTheKnobsTimeAndUnderTheRateLawItsTimePerOctave)
{
    // Glide 0.6: a 90 ms time constant, 90 % of the way in 2.3 of them.
    const struct
    {
        Settings::GlideLaw law;
        double twoOctavesOverOne;
    } laws[] = { { Settings::GlideLaw::time, 1.0 }, { Settings::GlideLaw::rate, 2.0 } };

    for (const auto& law : laws)
    {
        const auto oneUp = slideSeconds (law.law, 48, 60), twoUp = slideSeconds (law.law, 36, 60);
        const auto oneDown = slideSeconds (law.law, 60, 48), twoDown = slideSeconds (law.law, 60, 36);
        std::cout << "glide law " << static_cast<int> (law.law) << ": one octave up " << oneUp * 1000 << " ms, two "
                  << twoUp * 1000 << " ms; down " << oneDown * 1000 << ", " << twoDown * 1000 << " ms\n";
        EXPECT_NEAR (oneUp, 0.09 * std::log (10.0), 0.02);
        EXPECT_NEAR (twoUp / oneUp, law.twoOctavesOverOne, 0.1 * law.twoOctavesOverOne);
        EXPECT_NEAR (twoDown / oneDown, law.twoOctavesOverOne, 0.1 * law.twoOctavesOverOne);
    }
}

TEST (Glide, ASlideSentElsewhereMidwayGoesOnFromWhereThePitchIs)
{
    for (const auto law : { Settings::GlideLaw::time, Settings::GlideLaw::rate })
    {
        for (const auto glissando : { false, true })
        {
            Voices voices (with (
                [&] (Settings::Values& s)
                {
                    s.voiceMode = Settings::VoiceMode::mono;
                    s.glideLaw = law;
                    s.glissando = glissando;
                }));
            constexpr int retarget = 4800 + 4000;
            auto events = legato (36, 60, 4800);
            events.addEvent (juce::MidiMessage::noteOn (1, 43, 1.0f), retarget);
            const auto cycles = halfCycles (voices.play (events, 24000), 4800);

            // The last half cycle wholly before it and the first wholly after it.
            double before = 0.0, after = 0.0;
            for (size_t i = 1; i < cycles.size(); ++i)
                if (cycles[i - 1].at < retarget && cycles[i].at >= retarget)
                {
                    before = cycles[i - 2].hertz;
                    after = cycles[i + 1].hertz;
                }
            const auto reached = before > hertzOf (36) * 1.2 && before < hertzOf (60) * 0.9;
            EXPECT_TRUE (reached) << before << " Hz";
            EXPECT_NEAR (after / before, 1.0, glissando ? 0.07 : 0.03)
                << "law " << static_cast<int> (law) << (glissando ? ", glissando" : "");
        }
    }
}

TEST (Glide, EachModeTakesANewNoteFromWhereItSays)
{
    // C5 on the first voice, then C1 on the second, both let go and played out
    // (or C1 held, its level holding); then C4, which the synthesiser gives the
    // first voice, free again. Where its pitch starts tells where it glides from:
    // its voice's last pitch (C5), the last note's (C1), or its own (C4).
    const struct
    {
        Settings::VoiceMode voiceMode;
        Settings::GlideMode mode;
        bool held;
        int startsAt;
    } cases[] = {
        { Settings::VoiceMode::poly, Settings::GlideMode::voice, false, 72 },
        { Settings::VoiceMode::poly, Settings::GlideMode::always, false, 36 },
        { Settings::VoiceMode::poly, Settings::GlideMode::always, true, 36 },
        { Settings::VoiceMode::poly, Settings::GlideMode::legato, false, 60 },
        { Settings::VoiceMode::poly, Settings::GlideMode::legato, true, 36 },
        { Settings::VoiceMode::mono, Settings::GlideMode::voice, false, 36 },
        { Settings::VoiceMode::mono, Settings::GlideMode::always, false, 36 },
        { Settings::VoiceMode::mono, Settings::GlideMode::legato, false, 60 },
    };

    for (const auto& c : cases)
    {
        const auto settings = with (
            [&] (Settings::Values& s)
            {
                s.voiceMode = c.voiceMode;
                s.glideMode = c.mode;
                s.envelope = Settings::Envelope::hold;
            });

        // What the first notes make from then on, with the C4 and without it: the
        // difference is the C4 alone.
        const auto played = [&] (bool withTheNote)
        {
            Voices voices (settings);
            voices.decay = 0.05f;
            voices.glide = 0.0f;
            juce::MidiBuffer first;
            first.addEvent (juce::MidiMessage::noteOn (1, 72, 1.0f), 0);
            first.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 10);
            first.addEvent (juce::MidiMessage::noteOff (1, 72), 100);
            if (! c.held)
                first.addEvent (juce::MidiMessage::noteOff (1, 36), 100);
            voices.play (first, static_cast<int> (rate));

            voices.decay = 3.0f;
            voices.glide = 0.6f;
            juce::MidiBuffer then;
            if (withTheNote)
                then.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
            return voices.play (then, 2400);
        };
        auto out = played (true);
        const auto others = played (false);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] -= others[i];

        // Its first half cycle, nearest which of the three.
        const auto cycles = halfCycles (out);
        ASSERT_FALSE (cycles.empty());
        auto nearest = 0;
        for (const auto note : { 72, 36, 60 })
            if (nearest == 0 || std::abs (std::log (cycles[0].hertz / hertzOf (note))) <
                                    std::abs (std::log (cycles[0].hertz / hertzOf (nearest))))
                nearest = note;
        EXPECT_EQ (nearest, c.startsAt) << "voice mode " << static_cast<int> (c.voiceMode) << ", glide mode "
                                        << static_cast<int> (c.mode) << (c.held ? ", a key held" : "") << ": "
                                        << cycles[0].hertz << " Hz";
    }
}

namespace
{
// The pitches a glissando held, in order, each with how long it held (runs of
// half cycles within 0.3 % of one pitch, the half cycles across a step left out).
struct Held
{
    double hertz, seconds;
};

std::vector<Held> heldPitches (const std::vector<HalfCycle>& cycles, const std::vector<double>& steps)
{
    std::vector<Held> held;
    double lastAt = 0.0;
    for (const auto& cycle : cycles)
    {
        const auto* nearest = &steps.front();
        for (const auto& step : steps)
            if (std::abs (std::log (cycle.hertz / step)) < std::abs (std::log (cycle.hertz / *nearest)))
                nearest = &step;
        if (std::abs (cycle.hertz / *nearest - 1.0) > 0.003)
            continue;

        if (held.empty() || ! std::equal_to<double>() (held.back().hertz, *nearest))
        {
            // A step starts half way between the last half cycle of the one before and its own first.
            if (! held.empty())
                held.back().seconds += (cycle.at - lastAt) / 2 / rate;
            held.push_back ({ *nearest, held.empty() ? 0.0 : (cycle.at - lastAt) / 2 / rate });
        }
        else
            held.back().seconds += (cycle.at - lastAt) / rate;
        lastAt = cycle.at;
    }
    return held;
}
} // namespace

TEST (Glide, AGlissandoHoldsEachSemitoneForTheTimeTheGlideIsNearestIt)
{
    Voices voices (with (
        [] (Settings::Values& s)
        {
            s.voiceMode = Settings::VoiceMode::mono;
            s.glissando = true;
        }));
    voices.glide = 1.0f; // a 250 ms time constant
    constexpr int at = 4800;
    const auto out = voices.play (legato (48, 60, at), static_cast<int> (rate * 1.5));

    std::vector<double> semitones;
    for (int note = 48; note <= 60; ++note)
        semitones.push_back (hertzOf (note));
    const auto held = heldPitches (halfCycles (out, at), semitones);

    // Every semitone on the way, in order; each for as long as the sweep it stands
    // for would take between the pitches half a semitone either side of it.
    ASSERT_EQ (held.size(), 13u);
    const auto f0 = hertzOf (48), f1 = hertzOf (60), tau = 0.25;
    const auto reaching = [&] (double hertz) { return -tau * std::log ((f1 - hertz) / (f1 - f0)); };
    std::cout << "glissando, one octave up at a 250 ms glide, each semitone held (ms, measured/expected):";
    for (int k = 1; k < 12; ++k)
    {
        const auto expected = reaching (semitones[(size_t) k] * std::pow (2.0, 1.0 / 24)) -
                              reaching (semitones[(size_t) k] * std::pow (2.0, -1.0 / 24));
        std::cout << " " << juce::roundToInt (held[(size_t) k].seconds * 1000) << "/"
                  << juce::roundToInt (expected * 1000);
        EXPECT_NEAR (held[(size_t) k].hertz, semitones[(size_t) k], 1.0e-9);
        EXPECT_NEAR (held[(size_t) k].seconds, expected, 0.1 * expected + 0.004) << "semitone " << k;
    }
    std::cout << "\n";
}

TEST (Glide, UnderAScaleAGlissandoStepsThroughTheScalesPitches)
{
    const auto scale = justScaleWithoutItsSixth();
    const auto mapped = ScalaMapping::map (scale.scale.toStdString(), scale.mapping.toStdString());
    ASSERT_TRUE (mapped.mapped) << mapped.error;
    KeyTable keys;
    keys.hertz = mapped.hertz;
    keys.inUse = true;

    Voices voices (with (
        [] (Settings::Values& s)
        {
            s.voiceMode = Settings::VoiceMode::mono;
            s.glissando = true;
        }));
    voices.synth.setKeyTable (keys);
    voices.glide = 1.0f;
    const auto out = voices.play (legato (48, 60, 4800), static_cast<int> (rate * 1.5));

    // C D E F G B C: the scale has no A, and the black keys play nothing.
    std::vector<double> steps;
    for (int note = 48; note <= 60; ++note)
        if (keys.hertz[(size_t) note] > 0.0)
            steps.push_back (keys.hertz[(size_t) note]);
    ASSERT_EQ (steps.size(), 7u);

    // What it holds, told apart from every equal-tempered pitch about it.
    auto every = steps;
    for (int note = 40; note <= 70; ++note)
        if (std::none_of (
                steps.begin(), steps.end(), [&] (double h) { return std::abs (h / hertzOf (note) - 1) < 0.01; }))
            every.push_back (hertzOf (note));
    std::vector<double> heard;
    for (const auto& h : heldPitches (halfCycles (out, 4800), every))
        if (h.seconds > 0.004)
            heard.push_back (h.hertz);
    EXPECT_EQ (heard, steps);
}

TEST (Glide, VelocityDarkensTheToneAndShortensTheDecayByItsShare)
{
    // The level alone left to velocity: 0 % sensitivity plays every note as loud.
    const auto level = [] (int toneShare, int decayShare, float velocity, double from, double to)
    {
        Voices voices (with (
            [&] (Settings::Values& s)
            {
                s.velocity = 0;
                s.velocityToTone = toneShare;
                s.velocityToDecay = decayShare;
            }));
        voices.tone = 2000.0f;
        voices.decay = 1.0f;
        voices.glide = 0.0f;
        juce::MidiBuffer events;
        events.addEvent (juce::MidiMessage::noteOn (1, 96, velocity), 0);
        const auto out = voices.play (events, static_cast<int> (rate * to));
        auto sum = 0.0;
        for (auto i = static_cast<size_t> (rate * from); i < out.size(); ++i)
            sum += static_cast<double> (out[i]) * out[i];
        return std::sqrt (sum / static_cast<double> (out.size() - static_cast<size_t> (rate * from)));
    };

    // C7 (2093 Hz) through a 2 kHz cutoff, and through the 1 kHz of a half-velocity note at 100 %.
    const auto bright = level (100, 0, 1.0f, 0.05, 0.15), dark = level (100, 0, 0.5f, 0.05, 0.15);
    const auto unmoved = level (0, 0, 0.5f, 0.05, 0.15) / level (0, 0, 1.0f, 0.05, 0.15);
    std::cout << "velocity to tone 100 %: a half-velocity C7 " << juce::Decibels::gainToDecibels (dark / bright)
              << " dB against a full one\n";
    EXPECT_NEAR (unmoved, 1.0, 1.0e-6);
    EXPECT_LT (dark / bright, 0.4);

    // The decay's time constant from the level's fall between two stretches: 1 s, and 0.5 s at half velocity.
    const auto timeConstant = [&] (int share, float velocity)
    { return 0.4 / std::log (level (0, share, velocity, 0.1, 0.2) / level (0, share, velocity, 0.5, 0.6)); };
    const auto full = timeConstant (100, 1.0f), half = timeConstant (100, 0.5f);
    std::cout << "velocity to decay 100 %: time constant " << full << " s at full velocity, " << half << " s at half\n";
    EXPECT_NEAR (full, 1.0, 0.02);
    EXPECT_NEAR (half, 0.5, 0.02);
    EXPECT_NEAR (timeConstant (0, 0.5f), 1.0, 0.02);
}

TEST (Glide, EveryVectorPathGivesTheGlidesSettingsTheSameBits)
{
    // Chords and slides, stepping and not, the law per octave, each note from the
    // last, velocity on the tone and the decay, in both voice modes, a scale loaded.
    for (const auto mode : { Settings::VoiceMode::poly, Settings::VoiceMode::mono })
    {
        for (const auto glissando : { false, true })
        {
            juce::AudioBuffer<float> first;
            for (const auto path : availableVectorPaths())
            {
                const ScopedVectorPath onPath (path);
                auto processor = makePreparedProcessor (rate, 256);
                auto settings = with (
                    [&] (Settings::Values& s)
                    {
                        s.voiceMode = mode;
                        s.glideLaw = Settings::GlideLaw::rate;
                        s.glideMode = Settings::GlideMode::always;
                        s.glissando = glissando;
                        s.velocityToTone = 80;
                        s.velocityToDecay = 50;
                    });
                processor->state.setSettings (settings, juce::dontSendNotification);
                if (glissando)
                    processor->state.setMicrotuning (justScaleWithoutItsSixth(), juce::dontSendNotification);
                setPlainValue (*processor, Params::glide, 0.8f);

                juce::MidiBuffer midi;
                int at = 0;
                for (const auto note : { 36, 60, 43, 72, 31, 48 })
                {
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (40 + note)), at);
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), at + 7000);
                    at += 3001;
                }
                const auto out = render (*processor, midi, 36000, 256);
                ASSERT_TRUE (allFinite (out));
                if (first.getNumSamples() == 0)
                    first = out;
                EXPECT_TRUE (identical (out, first)) << VectorMath::name (path) << ", mode " << static_cast<int> (mode)
                                                     << (glissando ? ", glissando" : "");
            }
        }
    }
}
