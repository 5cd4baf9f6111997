// rumo-plots: one note of every factory preset, drawn as its waveform and its
// spectrum into a PNG, from the same renderer as rumo-render.
//
//   rumo-plots OUTPUT.png

#include "Presets.h"
#include "offline/RenderJob.h"
#include "ui/Theme.h"

#include "PngFile.h"

#include <juce_dsp/juce_dsp.h>

#include <iostream>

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

constexpr double waveformSeconds = 0.3;

// The note's first moments, where sweep, punch and drive show, as a min/max trace.
void drawWaveform (juce::Graphics& g, juce::Rectangle<float> area, const juce::AudioBuffer<float>& audio)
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
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc != 2)
    {
        std::cerr << "usage: rumo-plots OUTPUT.png\n";
        return 2;
    }

    const auto& presets = Presets::getFactoryPresets();
    const auto& theme = peln::ui::mutableTheme();
    constexpr int rowHeight = 120, width = 960, labelWidth = 130;
    juce::Image image (juce::Image::RGB, width, rowHeight * (int) presets.size() + 30, true);
    juce::Graphics g (image);
    g.fillAll (theme.background);

    g.setColour (theme.textDim);
    g.setFont (peln::ui::monoFont (theme.fontS, true));
    g.drawText (
        "one note (C1, 0.5 s, velocity 100): its first 300 ms", labelWidth, 4, 400, 20, juce::Justification::left);
    g.drawText ("spectrum of its first 0.68 s, 20 Hz - 20 kHz, 100 dB",
                labelWidth + 415,
                4,
                400,
                20,
                juce::Justification::left);

    for (size_t i = 0; i < presets.size(); ++i)
    {
        offline::Job job{ presets[i], offline::eventsOf ({ { 36, 0.0, 0.5, 100 } }), {}, 24 };
        job.spec.tail = 1.0;
        job.spec.sampleRate = sampleRate;
        const auto audio = offline::render (job);

        const auto row =
            juce::Rectangle<float> (0.0f, 30.0f + (float) (rowHeight * (int) i), (float) width, (float) rowHeight)
                .reduced (8.0f, 6.0f);
        g.setColour (theme.text);
        g.setFont (peln::ui::sansFont (theme.fontL, true));
        g.drawText (presets[i].name, row.withWidth ((float) labelWidth - 10.0f), juce::Justification::centredLeft);

        auto plots = row.withTrimmedLeft ((float) labelWidth - 8.0f);
        drawWaveform (g, plots.removeFromLeft (400.0f), audio);
        plots.removeFromLeft (15.0f);
        drawSpectrum (g, plots, spectrumOf (audio));
    }

    return savePng (image, argv[1], "rumo-plots");
}
