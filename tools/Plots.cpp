// rumo-plots: one note of every factory preset, drawn as its waveform and its
// spectrum into a PNG, from the same renderer as rumo-render; or, with --library,
// one note of every sound of the library, drawn as its waveform by category, and
// their measures as a Markdown table on the standard output; or, with
// --drive-types, one note at full drive through each of the drive's curves; or,
// with --glides, the pitch against time under each glide law and mode.
//
//   rumo-plots OUTPUT.png
//   rumo-plots --library OUTPUT.png > TABLE.md
//   rumo-plots --drive-types OUTPUT.png
//   rumo-plots --glides OUTPUT.png

#include "Presets.h"
#include "offline/NoteNames.h"
#include "offline/RenderJob.h"
#include "presets/SoundLibrary.h"
#include "state/Params.h"
#include "ui/Theme.h"

#include "GlidePlot.h"
#include "PngFile.h"

#include <juce_dsp/juce_dsp.h>

#include <iostream>
#include <numeric>
#include <optional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int fftOrder = 15;
constexpr int fftSize = 1 << fftOrder;

// Magnitude in dB per FFT bin of the note's start, Hann-windowed, 0 dB at the loudest bin.
std::vector<float> spectrumOf (const juce::AudioBuffer<float>& audio)
{
    juce::dsp::FFT fft (fftOrder);
    juce::dsp::WindowingFunction<float> hann (fftSize, juce::dsp::WindowingFunction<float>::hann, false);

    std::vector<float> bins (2 * fftSize); // the transform works in place over twice the size
    std::copy_n (audio.getReadPointer (0), std::min (fftSize, audio.getNumSamples()), bins.begin());
    hann.multiplyWithWindowingTable (bins.data(), fftSize);
    fft.performFrequencyOnlyForwardTransform (bins.data());

    std::vector<float> db (fftSize / 2);
    const auto loudest = std::max (1.0e-12f, *std::max_element (bins.begin(), bins.begin() + fftSize / 2));
    for (size_t i = 0; i < db.size(); ++i)
        db[i] = juce::Decibels::gainToDecibels (bins[i] / loudest, -120.0f);
    return db;
}

// The note's first moments, where sweep, punch and drive show (or, over a longer
// stretch, its envelope), as a min/max trace.
void drawWaveform (juce::Graphics& g,
                   juce::Rectangle<float> area,
                   const juce::AudioBuffer<float>& audio,
                   double waveformSeconds = 0.3)
{
    const auto& theme = peln::ui::mutableTheme();
    g.setColour (theme.panel);
    g.fillRect (area);
    g.setColour (theme.track);
    g.drawHorizontalLine (juce::roundToInt (area.getCentreY()), area.getX(), area.getRight());

    const auto samples = std::min (audio.getNumSamples(), static_cast<int> (waveformSeconds * sampleRate));
    const auto columns = static_cast<int> (area.getWidth());
    juce::Path envelope;

    for (int x = 0; x < columns; ++x)
    {
        const auto from = samples * x / columns;
        const auto to = std::max (from + 1, samples * (x + 1) / columns);
        // Each column also reaches to its neighbour's last sample, so the trace is unbroken.
        const auto first = std::max (0, from - 1);
        const auto range = audio.findMinMax (0, first, to - first);
        const auto top = area.getCentreY() - range.getEnd() * area.getHeight() * 0.45f;
        const auto bottom = area.getCentreY() - range.getStart() * area.getHeight() * 0.45f;
        envelope.addRectangle (area.getX() + (float) x, top, 1.0f, std::max (1.0f, bottom - top));
    }

    g.setColour (theme.accent);
    g.fillPath (envelope);
}

void drawSpectrum (juce::Graphics& g, juce::Rectangle<float> area, const std::vector<float>& db)
{
    const auto& theme = peln::ui::mutableTheme();
    g.setColour (theme.panel);
    g.fillRect (area);

    // Log frequency from 20 Hz to 20 kHz, level from -100 to 0 dB.
    auto xFor = [&] (double hz)
    { return area.getX() + area.getWidth() * (float) (std::log (hz / 20.0) / std::log (1000.0)); };
    auto yFor = [&] (float level)
    { return area.getY() + area.getHeight() * juce::jlimit (0.0f, 1.0f, -level / 100.0f); };

    g.setColour (theme.track);
    for (const auto hz : { 100.0, 1000.0, 10000.0 })
        g.drawVerticalLine (juce::roundToInt (xFor (hz)), area.getY(), area.getBottom());

    juce::Path curve;
    const auto binHz = sampleRate / fftSize;
    bool started = false;
    for (size_t i = 1; i < db.size(); ++i)
    {
        const auto hz = static_cast<double> (i) * binHz;
        if (hz < 20.0 || hz > 20000.0)
            continue;
        const juce::Point<float> p (xFor (hz), yFor (db[i]));
        if (! started)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
        started = true;
    }

    g.setColour (theme.secondary);
    g.strokePath (curve, juce::PathStrokeType (1.2f));
}
// The note every picture and measure plays: C1 for half a second at velocity 100,
// rumo-render's default, and the tail given (else until silent, within the
// processor's longest tail).
juce::AudioBuffer<float> oneNote (const Preset& sound, std::optional<double> tail = std::nullopt)
{
    offline::Job job;
    job.sound = sound;
    job.events = offline::eventsOf ({ { 36, 0.0, 0.5, 100 } });
    job.spec.sampleRate = sampleRate;
    job.spec.tail = tail;
    return offline::render (job);
}

// What the manual's table says of a sound: its peak, how long until it stays 60 dB
// under that peak, and the pitch it plays while the key is down: rising zero
// crossings of its first channel from 0.3 s to the key's release at 0.5 s, where
// all but the slowest sweeps have settled. The drive's offset follows the level,
// so each sample is taken against the mean of the cycle around it.
struct Measures
{
    float peak = 0.0f;
    double secondsTo60dB = 0.0;
    double fundamental = 0.0;
};

double risingCrossingRate (const float* x, int from, int to, int cycle)
{
    std::vector<double> ups;
    double before = 0.0;
    for (int i = from; i < to; ++i)
    {
        const auto* around = x + i - cycle / 2;
        const auto value = x[i] - std::accumulate (around, around + cycle, 0.0) / cycle;
        if (i > from && before < 0.0 && value >= 0.0)
            ups.push_back (i - 1 + before / (before - value));
        before = value;
    }
    return ups.size() > 2 ? sampleRate * static_cast<double> (ups.size() - 1) / (ups.back() - ups.front()) : 0.0;
}

Measures measure (const juce::AudioBuffer<float>& audio)
{
    Measures m;
    const auto* x = audio.getReadPointer (0);
    const auto n = audio.getNumSamples();
    m.peak = audio.getMagnitude (0, n);

    auto last = 0;
    for (int i = 0; i < n; ++i)
        if (std::abs (x[i]) > m.peak * 0.001f)
            last = i;
    m.secondsTo60dB = (last + 1) / sampleRate;

    // A first guess of the cycle from the stretch's own mean, then the measure.
    const auto from = static_cast<int> (0.3 * sampleRate), to = static_cast<int> (0.5 * sampleRate);
    if (n < to + static_cast<int> (sampleRate / 10))
        return m;
    const auto guess = risingCrossingRate (x, from, to, static_cast<int> (sampleRate / 10));
    if (guess > 0.0)
        m.fundamental = risingCrossingRate (x, from, to, juce::roundToInt (sampleRate / guess));
    return m;
}

juce::String tableRow (const SoundLibrary::Sound& sound, const Measures& m)
{
    const auto cents =
        static_cast<int> (std::lround (1200.0 * std::log2 (m.fundamental / offline::pitchInHertz (36, 0))));
    return "| " + sound.category + " | " + sound.preset.name + " | " +
           juce::String (juce::Decibels::gainToDecibels (m.peak), 1) + " dBFS (" + juce::String (m.peak, 3) + ") | " +
           juce::String (m.secondsTo60dB, 2) + " s | " + juce::String (m.fundamental, 1) + " Hz (" +
           offline::pitchName (36, cents) + ") |";
}

// A row per sound: its name, its note's first moments and its spectrum.
int drawRows (const std::vector<Preset>& sounds, const juce::String& heading, const juce::File& output)
{
    const auto& theme = peln::ui::mutableTheme();
    constexpr int rowHeight = 120, width = 960, labelWidth = 130;
    juce::Image image (juce::Image::RGB, width, rowHeight * (int) sounds.size() + 30, true);
    juce::Graphics g (image);
    g.fillAll (theme.background);

    g.setColour (theme.textDim);
    g.setFont (peln::ui::monoFont (theme.fontS, true));
    g.drawText (heading, labelWidth, 4, 400, 20, juce::Justification::left);
    g.drawText ("spectrum of its first 0.68 s, 20 Hz - 20 kHz, 100 dB",
                labelWidth + 415,
                4,
                400,
                20,
                juce::Justification::left);

    for (size_t i = 0; i < sounds.size(); ++i)
    {
        const auto audio = oneNote (sounds[i]);

        const auto row =
            juce::Rectangle<float> (0.0f, 30.0f + (float) (rowHeight * (int) i), (float) width, (float) rowHeight)
                .reduced (8.0f, 6.0f);
        g.setColour (theme.text);
        g.setFont (peln::ui::sansFont (theme.fontL, true));
        g.drawText (sounds[i].name, row.withWidth ((float) labelWidth - 10.0f), juce::Justification::centredLeft);

        auto plots = row.withTrimmedLeft ((float) labelWidth - 8.0f);
        drawWaveform (g, plots.removeFromLeft (400.0f), audio);
        plots.removeFromLeft (15.0f);
        drawSpectrum (g, plots, spectrumOf (audio));
    }

    return savePng (image, output.getFullPathName(), "rumo-plots");
}

int drawPresets (const juce::File& output)
{
    return drawRows (Presets::getFactoryPresets(), "one note (C1, 0.5 s, velocity 100): its first 300 ms", output);
}

// The first factory preset through each curve at a drive low enough to tell
// them apart (at full drive every curve but the folder nears a square), at 4x.
int drawDriveTypes (const juce::File& output)
{
    const std::pair<Settings::DriveType, const char*> types[] = {
        { Settings::DriveType::tanh, "Tanh" },          { Settings::DriveType::tube, "Tube" },
        { Settings::DriveType::hardClip, "Hard clip" }, { Settings::DriveType::fold, "Fold" },
        { Settings::DriveType::tape, "Tape" },          { Settings::DriveType::crush, "Crush" },
    };
    std::vector<Preset> sounds;
    for (const auto& [type, name] : types)
    {
        auto sound = Presets::getFactoryPresets().front();
        sound.name = name;
        sound.values[Params::drive] = 0.2f;
        auto settings = sound.settings.value_or (Settings::Values{});
        settings.driveType = type;
        settings.renderOversampling = 4;
        sound.settings = settings;
        sounds.push_back (sound);
    }
    return drawRows (sounds, "one note (C1, 0.5 s, velocity 100) at drive 20 %, 4x: its first 300 ms", output);
}

// A column per category, its sounds' waveforms under it; the table on the standard output.
int drawLibrary (const juce::File& output)
{
    const auto& library = SoundLibrary::sounds();
    juce::StringArray categories;
    for (const auto& sound : library)
        categories.addIfNotAlreadyThere (sound.category);

    int rows = 0;
    for (const auto& category : categories)
    {
        int inCategory = 0;
        for (const auto& sound : library)
            inCategory += sound.category == category ? 1 : 0;
        rows = std::max (rows, inCategory);
    }

    const auto& theme = peln::ui::mutableTheme();
    constexpr int cellWidth = 240, cellHeight = 104, top = 54;
    juce::Image image (juce::Image::RGB, cellWidth * categories.size(), top + cellHeight * rows, true);
    juce::Graphics g (image);
    g.fillAll (theme.background);
    g.setColour (theme.textDim);
    g.setFont (peln::ui::monoFont (theme.fontS, true));
    g.drawText ("one note of each sound (C1, 0.5 s, velocity 100): its first 1.2 s",
                8,
                4,
                image.getWidth() - 16,
                20,
                juce::Justification::left);

    std::cout << "| Category | Sound | Peak | Length to -60 dB | Fundamental at C1 |\n";
    std::cout << "|---|---|---|---|---|\n";

    std::vector<int> filled (static_cast<size_t> (categories.size()));
    for (const auto& sound : library)
    {
        const auto audio = oneNote (sound.preset);
        std::cout << tableRow (sound, measure (oneNote (sound.preset, 30.0))) << "\n";

        const auto column = categories.indexOf (sound.category);
        const auto row = filled[static_cast<size_t> (column)]++;
        if (row == 0)
        {
            g.setColour (theme.text);
            g.setFont (peln::ui::sansFont (theme.fontL, true));
            g.drawText (sound.category, column * cellWidth + 8, 26, cellWidth - 16, 22, juce::Justification::left);
        }

        auto cell =
            juce::Rectangle<float> (
                (float) (column * cellWidth), (float) (top + row * cellHeight), (float) cellWidth, (float) cellHeight)
                .reduced (8.0f, 4.0f);
        g.setColour (theme.textMuted);
        g.setFont (peln::ui::monoFont (theme.fontS, true));
        g.drawText (sound.preset.name, cell.removeFromTop (18.0f), juce::Justification::centredLeft);
        drawWaveform (g, cell, audio, 1.2);
    }

    return savePng (image, output.getFullPathName(), "rumo-plots", std::cerr);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto here = juce::File::getCurrentWorkingDirectory();

    if (argc == 2)
        return drawPresets (here.getChildFile (argv[1]));
    if (argc == 3 && juce::String (argv[1]) == "--library")
        return drawLibrary (here.getChildFile (argv[2]));
    if (argc == 3 && juce::String (argv[1]) == "--drive-types")
        return drawDriveTypes (here.getChildFile (argv[2]));
    if (argc == 3 && juce::String (argv[1]) == "--glides")
        return drawGlides (here.getChildFile (argv[2]));

    std::cerr << "usage: rumo-plots OUTPUT.png\n"
                 "       rumo-plots --library OUTPUT.png > TABLE.md\n"
                 "       rumo-plots --drive-types OUTPUT.png\n"
                 "       rumo-plots --glides OUTPUT.png\n";
    return 2;
}
