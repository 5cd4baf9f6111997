#include "dsp/Crossover.h"
#include "dsp/Equaliser.h"
#include "dsp/OutputStage.h"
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
constexpr int factors[] = { 1, 2, 4, 8 };

void fft (std::vector<std::complex<double>>& a)
{
    const auto n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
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
    size_t size = 1;
    while (size < static_cast<size_t> (n) * 2)
        size <<= 1;
    std::vector<std::complex<double>> spectrum (size);
    const auto beta = 24.0, norm = besselI0 (beta);
    for (int i = 0; i < n; ++i)
    {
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
        const auto nearest = std::round (hz / f0) * f0;
        if (std::abs (hz - nearest) > 12.0 && hz <= 20000.0)
            off += power;
    }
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
    processor->setSettings (settings, juce::dontSendNotification);
    processSilence (*processor, 4);

    const auto length = static_cast<int> (2.0 * rate);
    const auto out = render (*processor, noteOn (note, static_cast<juce::uint8> (127)), length);
    const auto from = static_cast<int> (rate);
    return { out.getReadPointer (0) + from, out.getReadPointer (0) + length };
}

double aliasingDb (Settings::DriveType type, int factor, int note)
{
    const auto steady = heldNote (type, factor, note);
    return offHarmonicDb (steady.data(), static_cast<int> (steady.size()), 44100.0, PortableMath::noteInHertz (note));
}
} // namespace

// C3 and C4 as the window's keyboard names them (C1 = 36).
TEST (Character, FourTimesOversamplingKeepsEveryCurveButTheCrusherCleanAtC4)
{
    std::printf ("power off the harmonic series, dB (held note, full drive, Tone 8 kHz, 44.1 kHz, 1-2 s)\n");
    std::printf (
        "%-6s %8s %8s %8s %8s   %8s %8s %8s %8s\n", "type", "C3 1x", "2x", "4x", "8x", "C4 1x", "2x", "4x", "8x");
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
