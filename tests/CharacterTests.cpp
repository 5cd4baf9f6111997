/*
 * Measures what the output stage does to the sound and holds the numbers to bounds: aliasing,
 * flatness of the band split, equaliser gains, the ceiling, loudness across drive types, and
 * finite output for huge input. Tests work at three depths: a whole processor rendering notes, an
 * OutputStage fed a buffer, or the filters alone fed one sample at a time. For aliasing, a
 * rendered note goes through a windowed spectrum; linear parts are measured with sines by gainDb.
 * The filters carry state from sample to sample, so each level or spectrum measured comes from
 * freshly built objects, set up before sound goes in.
 */
#include "dsp/Crossover.h"
#include "dsp/Equaliser.h"
#include "dsp/OutputStage.h"
#include "dsp/Oversampler.h"
#include "helpers/TestHelpers.h"
#include "state/Params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

using namespace testing_helpers;

namespace
{
constexpr double pi = 3.141592653589793;

struct TypeName
{
    Settings::DriveType type;
    const char* name;
};
constexpr TypeName driveTypes[] = {
    { Settings::DriveType::tanh, "tanh" },     { Settings::DriveType::tube, "tube" },
    { Settings::DriveType::hardClip, "hard" }, { Settings::DriveType::fold, "fold" },
    { Settings::DriveType::tape, "tape" },     { Settings::DriveType::crush, "crush" }
};
// The order matters: the aliasing test takes index 2 as 4x and index 3 as 8x.
constexpr int factors[] = { 1, 2, 4, 8 };

// In-place forward transform, left unscaled. The length must be a power of two, as both the bit
// reversal and the doubling stages count on halving it evenly.
void fft (std::vector<std::complex<double>>& a)
{
    const auto n = a.size();
    // Puts the entries in bit-reversed order. j counts along with i but carries from the top bit
    // down: for n = 8 it goes 4, 2, 6, 1, 5, 3, 7.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Swaps each pair once; without the test the second visit would swap it back.
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto w = std::polar (1.0, -2.0 * pi / static_cast<double> (length));
        for (size_t i = 0; i < n; i += length)
        {
            std::complex<double> turn (1.0);
            for (size_t j = 0; j < length / 2; ++j, turn *= w)
            {
                const auto u = a[i + j], v = a[i + j + length / 2] * turn;
                a[i + j] = u + v;
                a[i + j + length / 2] = u - v;
            }
        }
    }
}

// Sums the power series of the Bessel function I0, getting each term from the last by a factor of
// (x / 2k) squared. For x = 24 the terms grow until k = 12 and then shrink, so the loop stops on a
// term's size against the sum, not on its size alone. At x = 0 the result is 1.
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200 && term > 1e-20 * sum; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// The power of a steady stretch that lies off the harmonic series of f0, against
// the whole, in dB. A Kaiser window (beta 24: side lobes far under anything
// measured here) over the stretch, zero-padded; a bin counts as harmonic within
// 12 Hz of a multiple of f0 (DC among them), and the off-series power is summed
// over the audible band to 20 kHz.
double offHarmonicDb (const float* x, int n, double rate, double f0)
{
    // Room for at least twice the stretch: 44100 samples need 88200, so size becomes 131072 and
    // the bins lie about 0.34 Hz apart.
    size_t size = 1;
    while (size < static_cast<size_t> (n) * 2)
        size <<= 1;
    std::vector<std::complex<double>> spectrum (size);
    const auto beta = 24.0, norm = besselI0 (beta);
    for (int i = 0; i < n; ++i)
    {
        // r runs from -1 to 1 across the stretch, so n must be at least 2. The max keeps rounding
        // at the ends from putting a negative number under the root.
        const auto r = 2.0 * i / (n - 1) - 1.0;
        spectrum[static_cast<size_t> (i)] = x[i] * besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / norm;
    }
    fft (spectrum);

    double whole = 0.0, off = 0.0;
    for (size_t bin = 0; bin <= size / 2; ++bin)
    {
        const auto hz = static_cast<double> (bin) * rate / static_cast<double> (size);
        const auto power = std::norm (spectrum[bin]);
        whole += power;
        // With f0 = 500, a bin at 1490 Hz is 10 Hz from 1500 and counts as harmonic; one at 1480
        // Hz does not. An f0 of 24 Hz or less would leave no bin off the series.
        const auto nearest = std::round (hz / f0) * f0;
        if (std::abs (hz - nearest) > 12.0 && hz <= 20000.0)
            off += power;
    }
    // The floor keeps the logarithm finite when nothing is off the series. A fully silent stretch
    // divides by zero and gives plus infinity, which fails an upper bound.
    return 10.0 * std::log10 (std::max (off, 1e-300) / whole);
}

// A held note at full drive, Tone 8 kHz, velocity 127, 44.1 kHz, the character's
// drive type and oversampling: the steady second from 1 s to 2 s.
std::vector<float> heldNote (Settings::DriveType type, int factor, int note, double rate = 44100.0)
{
    auto processor = makePreparedProcessor (rate, 512);
    setPlainValue (*processor, Params::drive, 1.0f);
    setPlainValue (*processor, Params::tone, 8000.0f);
    setPlainValue (*processor, Params::decay, 4.0f);
    Settings::Values settings;
    settings.envelope = Settings::Envelope::hold;
    settings.driveType = type;
    settings.oversampling = factor;
    processor->state.setSettings (settings, juce::dontSendNotification);
    // Silence runs after the settings and before the note, so the note starts on a processor
    // already running with them.
    processSilence (*processor, 4);

    const auto length = static_cast<int> (2.0 * rate);
    const auto out = render (*processor, noteOn (note, static_cast<juce::uint8> (127)), length);
    const auto from = static_cast<int> (rate);
    return { out.getReadPointer (0) + from, out.getReadPointer (0) + length };
}

double aliasingDb (Settings::DriveType type, int factor, int note)
{
    const auto steady = heldNote (type, factor, note);
    // The rate here must match heldNote's default, or the harmonics would be looked for at the
    // wrong frequencies.
    return offHarmonicDb (steady.data(), static_cast<int> (steady.size()), 44100.0, PortableMath::noteInHertz (note));
}
} // namespace

// C3 and C4 as the window's keyboard names them (C1 = 36).
TEST (Character, FourTimesOversamplingKeepsEveryCurveButTheCrusherCleanAtC4)
{
    std::printf ("power off the harmonic series, dB (held note, full drive, Tone 8 kHz, 44.1 kHz, 1-2 s)\n");
    std::printf (
        "%-6s %8s %8s %8s %8s   %8s %8s %8s %8s\n", "type", "C3 1x", "2x", "4x", "8x", "C4 1x", "2x", "4x", "8x");
    // All factors and both notes are printed for comparison, but bounds are set just for C4 at 4x
    // and 8x, with the crusher left out.
    for (const auto& [type, name] : driveTypes)
    {
        double c3[4], c4[4];
        for (size_t f = 0; f < 4; ++f)
        {
            c3[f] = aliasingDb (type, factors[f], 60);
            c4[f] = aliasingDb (type, factors[f], 72);
        }
        std::printf ("%-6s %8.1f %8.1f %8.1f %8.1f   %8.1f %8.1f %8.1f %8.1f\n",
                     name,
                     c3[0],
                     c3[1],
                     c3[2],
                     c3[3],
                     c4[0],
                     c4[1],
                     c4[2],
                     c4[3]);

        if (type != Settings::DriveType::crush)
        {
            EXPECT_LE (c4[2], -90.0) << name;
            EXPECT_LE (c4[3], -90.0) << name;
        }
    }
}

namespace
{
// The gain of a linear process at a frequency: a sine through it, the level of
// its second half against the sine's.
template <typename Process>
double gainDb (double hz, double rate, Process&& process)
{
    // Long enough for 20 periods, and at least a quarter second: at 44.1 kHz that is 44100 samples
    // for 20 Hz and 11025 from 80 Hz up.
    const auto n = static_cast<int> (std::max (rate * 0.25, 20.0 * rate / hz));
    double in = 0.0, out = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const auto x = std::sin (2.0 * pi * hz * i / rate);
        // Runs for the first half too, so the filters have settled when the sums begin.
        const auto y = process (x);
        if (i >= n / 2)
        {
            in += x * x;
            out += y * y;
        }
    }
    return 10.0 * std::log10 (out / in);
}

// The live factor (4) and the render factor (8) differ, so a test can tell which one is running.
Settings::Values everyCharacterControlOn()
{
    Settings::Values settings;
    settings.driveType = Settings::DriveType::tube;
    settings.oversampling = 4;
    settings.renderOversampling = 8;
    settings.cleanSub = 120;
    settings.eqLow = 4;
    settings.eqMid = -3;
    settings.eqMidFreq = 700;
    settings.eqHigh = 5;
    settings.ceiling = -1;
    return settings;
}
} // namespace

TEST (Character, TheCleanSubsSplitSumsBackFlat)
{
    // A sweep in third-octave steps through the split alone, each band taking its
    // own way up to the drive's rate and down as in the stage (the drive left
    // out), at both ends of the split's range and between, at every factor.
    const auto rate = 44100.0;
    for (const auto factor : factors)
        for (const auto corner : { 40.0, 120.0, 250.0 })
        {
            for (auto hz = 20.0; hz <= 20000.0; hz *= std::pow (2.0, 1.0 / 3.0))
            {
                Crossover split;
                split.setCorner (corner, rate);
                // Each band needs its own oversampler, because the halfbands remember earlier
                // samples and one shared between bands would mix them.
                Oversampler lowWay, highWay;
                lowWay.setFactor (factor);
                highWay.setFactor (factor);
                double fast[Oversampler::maxFactor], scratch[Oversampler::maxFactor];
                const auto db = gainDb (hz,
                                        rate,
                                        [&] (double x)
                                        {
                                            // split returns the low band and writes the high one
                                            // through its reference, so high must be declared
                                            // first.
                                            double high = 0.0, low = split.split (x, high);
                                            lowWay.up (&low, 1, fast, scratch);
                                            lowWay.down (fast, 1, &low);
                                            highWay.up (&high, 1, fast, scratch);
                                            highWay.down (fast, 1, &high);
                                            // The halfbands turn the phase, but equally for both
                                            // bands, so the sum still fits together. Sending just
                                            // one band through would bend the response near the
                                            // corner.
                                            return low + high;
                                        });
                EXPECT_NEAR (db, 0.0, 0.5) << corner << " Hz split at " << hz << " Hz, " << factor << "x";
            }
        }
}

TEST (Character, TheCleanSubKeepsTheBandUnderItOutOfTheDrive)
{
    // A 40 Hz sine under a 200 Hz split comes out of a full drive nearly as it went
    // in; without the split it is all but a square. The third harmonic tells.
    const auto thirdHarmonicDb = [] (int cleanSub)
    {
        OutputStage stage;
        stage.reset (44100.0);
        OutputStage::Character character;
        character.type = DriveType::hardClip;
        character.cleanSubHz = cleanSub;
        character.liveOversampling = 2;
        stage.setCharacter (character);
        juce::AudioBuffer<float> buffer (1, 44100);
        for (int i = 0; i < 44100; ++i)
            buffer.setSample (0, i, static_cast<float> (0.5 * std::sin (2.0 * pi * 40.0 * i / 44100.0)));
        stage.process (buffer, 1, 1.0f, 0.0f);
        std::complex<double> first, third;
        // The last half second holds 20 whole periods of 40 Hz and 60 of 120 Hz, so neither
        // measurement picks up the other tone.
        for (int i = 22050; i < 44100; ++i)
        {
            const auto x = static_cast<double> (buffer.getSample (0, i));
            first += x * std::polar (1.0, -2.0 * pi * 40.0 * i / 44100.0);
            third += x * std::polar (1.0, -2.0 * pi * 120.0 * i / 44100.0);
        }
        return 20.0 * std::log10 (std::abs (third) / std::abs (first));
    };
    const auto driven = thirdHarmonicDb (0), clean = thirdHarmonicDb (200);
    // A perfect square wave has its third harmonic at a third of the first, -9.5 dB, so above -12
    // dB is close to square.
    EXPECT_GT (driven, -12.0);
    EXPECT_LT (clean, -40.0) << "the sub went through the drive";
}

TEST (Character, TheEqualiserGivesItsGainsAtItsFrequencies)
{
    const auto rate = 44100.0;
    const struct
    {
        // Gain and frequency for the low shelf, the mid peak and the high shelf, in that order. A
        // shelf has half its dB at its corner: 9 gives 4.5 at 100 Hz, -12 gives -6 at 4 kHz.
        Equaliser::Bands bands;
        double hz, expectedDb, within;
    } cases[] = {
        { { 9.0, 100.0, 0.0, 1000.0, 0.0, 6000.0 }, 15.0, 9.0, 0.5 },   // well under the low shelf
        { { 9.0, 100.0, 0.0, 1000.0, 0.0, 6000.0 }, 100.0, 4.5, 0.3 },  // at its corner, half
        { { 9.0, 100.0, 0.0, 1000.0, 0.0, 6000.0 }, 3000.0, 0.0, 0.2 }, // far over it, nothing
        { { 0.0, 100.0, -6.0, 1000.0, 0.0, 6000.0 }, 1000.0, -6.0, 0.05 },
        { { 0.0, 100.0, 12.0, 400.0, 0.0, 6000.0 }, 400.0, 12.0, 0.05 },
        { { 0.0, 100.0, 12.0, 400.0, 0.0, 6000.0 }, 4000.0, 0.0, 0.5 },
        { { 0.0, 100.0, 0.0, 1000.0, -12.0, 4000.0 }, 19000.0, -12.0, 1.0 },
        { { 0.0, 100.0, 0.0, 1000.0, -12.0, 4000.0 }, 4000.0, -6.0, 0.5 },
        { { 0.0, 100.0, 0.0, 1000.0, -12.0, 4000.0 }, 200.0, 0.0, 0.1 },
    };
    for (const auto& c : cases)
    {
        Equaliser equaliser;
        equaliser.set (c.bands, rate);
        EXPECT_NEAR (gainDb (c.hz, rate, [&] (double x) { return equaliser.process (x); }), c.expectedDb, c.within)
            << c.hz << " Hz";
    }

    // In the stage the equaliser comes after the drive: a driven sine with the mid
    // peak at +6 dB there comes out 6 dB louder than without it.
    const auto levelAt = [] (double midDb)
    {
        OutputStage stage;
        stage.reset (44100.0);
        OutputStage::Character character;
        character.eq.midDb = midDb;
        stage.setCharacter (character);
        juce::AudioBuffer<float> buffer (1, 8820);
        for (int i = 0; i < 8820; ++i)
            buffer.setSample (0, i, static_cast<float> (0.8 * std::sin (2.0 * pi * 1000.0 * i / 44100.0)));
        stage.process (buffer, 1, 1.0f, 0.0f);
        std::complex<double> sum;
        // Correlating with 1 kHz over 100 whole periods leaves out the harmonics the drive adds.
        // The sum is unscaled, which cancels in the difference below.
        for (int i = 4410; i < 8820; ++i)
            sum += static_cast<double> (buffer.getSample (0, i)) * std::polar (1.0, -2.0 * pi * 1000.0 * i / 44100.0);
        return 20.0 * std::log10 (std::abs (sum));
    };
    // Ahead of the drive, the boost would be partly squashed by the curve and come out as less
    // than 6 dB.
    EXPECT_NEAR (levelAt (6.0) - levelAt (0.0), 6.0, 0.01);
}

TEST (Character, NoSampleGoesOverTheCeiling)
{
    // A hard chord at full drive and full volume, the high shelf raised, at every type.
    for (const auto& [type, name] : driveTypes)
        for (const auto factor : { 1, 4 })
            for (const auto ceiling : { -6, -1, 0 })
            {
                auto processor = makePreparedProcessor (44100.0, 256);
                setPlainValue (*processor, Params::drive, 1.0f);
                setPlainValue (*processor, Params::volume, 6.0f);
                setPlainValue (*processor, Params::tone, 8000.0f);
                auto settings = Settings::Values{};
                settings.driveType = type;
                settings.oversampling = factor;
                settings.eqHigh = 12;
                settings.eqLow = 12;
                settings.ceiling = ceiling;
                processor->state.setSettings (settings, juce::dontSendNotification);
                juce::MidiBuffer chord;
                for (const auto note : { 24, 36, 43, 48, 55 })
                    chord.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (127)), 0);
                const auto out = render (*processor, chord, 22050, 256);
                const auto limit = static_cast<float> (std::pow (10.0, ceiling / 20.0));
                auto peak = 0.0f;
                for (int c = 0; c < out.getNumChannels(); ++c)
                    peak = std::max (peak, out.getMagnitude (c, 0, out.getNumSamples()));
                EXPECT_LE (peak, limit) << name << " " << factor << "x at " << ceiling << " dB";
                // Without this the upper bound would also pass on output too quiet to meet the
                // ceiling.
                EXPECT_GT (peak, limit * 0.9f) << name << " " << factor << "x: the ceiling was never reached";
            }
}

TEST (Character, EveryControlOnGivesTheSameSamplesAtAnyBlockSizeAndOnEveryChannel)
{
    const auto settings = everyCharacterControlOn();
    const auto renderAt = [&] (int blockSize)
    {
        auto processor = makePreparedProcessor (44100.0, blockSize);
        setPlainValue (*processor, Params::drive, 0.8f);
        processor->state.setSettings (settings, juce::dontSendNotification);
        juce::MidiBuffer notes = noteOn (36, static_cast<juce::uint8> (120), 100);
        notes.addEvent (juce::MidiMessage::noteOn (1, 43, static_cast<juce::uint8> (90)), 3000);
        return render (*processor,
                       notes,
                       20000,
                       blockSize,
                       [&] (int block)
                       {
                           // Fires at block 9 for size 500 and block 225 for size 20. A new block
                           // size has to divide 4500, or the drive would not move in that render.
                           if (block * blockSize == 4500)
                               setPlainValue (*processor, Params::drive, 0.3f);
                       });
    };
    // The drive moves at 4500 samples, a block's start at every size here.
    const auto reference = renderAt (500);
    for (const auto blockSize : { 1, 20, 100, 250 })
    {
        const auto other = renderAt (blockSize);
        EXPECT_TRUE (identical (reference, other)) << blockSize;
    }
    EXPECT_EQ (std::memcmp (reference.getReadPointer (0), reference.getReadPointer (1), sizeof (float) * 20000), 0);
    EXPECT_TRUE (allFinite (reference));
}

TEST (Character, AnOfflineRenderRunsTheRenderFactor)
{
    auto processor = makePreparedProcessor (44100.0, 256);
    processor->state.setSettings (everyCharacterControlOn(), juce::dontSendNotification);
    // A block is processed after each change and before the active factor is read, so the change
    // has had its chance to take effect.
    processSilence (*processor, 1);
    EXPECT_EQ (processor->getOutputStage().getActiveOversampling(), 4);
    processor->setNonRealtime (true);
    processSilence (*processor, 1);
    EXPECT_EQ (processor->getOutputStage().getActiveOversampling(), 8);
    EXPECT_EQ (processor->getLatencySamples(), 0) << "the halfbands are IIR: no latency to report";
}

TEST (Character, TheCompensationKeepsEveryTypeInTheSameLoudnessRange)
{
    // A C1 hit's first half second at full drive: each type's level against the default's.
    const auto rmsOf = [] (Settings::DriveType type)
    {
        auto processor = makePreparedProcessor (44100.0, 512);
        setPlainValue (*processor, Params::drive, 1.0f);
        auto settings = Settings::Values{};
        settings.driveType = type;
        processor->state.setSettings (settings, juce::dontSendNotification);
        processSilence (*processor, 4);
        const auto out = render (*processor, noteOn (36), 22050);
        return static_cast<double> (out.getRMSLevel (0, 0, 22050));
    };
    // The default type is the yardstick, so its own row in the loop compares two renders of the
    // same sound.
    const auto reference = rmsOf (Settings::DriveType::tanh);
    for (const auto& [type, name] : driveTypes)
    {
        const auto db = 20.0 * std::log10 (rmsOf (type) / reference);
        std::printf ("%-6s %+5.1f dB against tanh\n", name, db);
        // 4 dB either way lets the RMS level lie between about 0.63 and 1.58 times the reference.
        EXPECT_NEAR (db, 0.0, 4.0) << name;
    }
}

TEST (Character, HugeInputsStayFinite)
{
    for (const auto& [type, name] : driveTypes)
        for (const auto factor : factors)
        {
            OutputStage stage;
            stage.reset (48000.0);
            OutputStage::Character character;
            // The cast goes by number, so the two enums must give each curve the same value.
            character.type = static_cast<DriveType> (type);
            character.liveOversampling = factor;
            character.cleanSubHz = 100.0;
            character.eq.midDb = 12.0;
            character.ceilingOn = true;
            stage.setCharacter (character);
            juce::AudioBuffer<float> buffer (2, 300);
            // 1e30 fits in a float but its square does not, so a curve or filter that squared it
            // in single precision would overflow to infinity. The second channel gets half the
            // level of the first.
            for (int i = 0; i < 300; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, (i % 3 == 0 ? 1.0e30f : -3.0e29f) * (c == 0 ? 1.0f : 0.5f));
            stage.process (buffer, 2, 1.0f, 6.0f);
            EXPECT_TRUE (allFinite (buffer)) << name << " " << factor;
        }
}
