// rumo-render: MIDI through PELN RUMO into WAV files. See --help.

#include "Presets.h"
#include "Renderer.h"

#include <iostream>
#include <unistd.h>

namespace
{
// Shows progress on renders long enough to wait for, when someone is watching.
render::Progress progressPrinter (const render::Options& options)
{
    const auto seconds = options.tail.value_or (RumoProcessor::tailSeconds) +
                         (options.notes.empty() ? 0.0 : options.notes.back().start + options.notes.back().length);
    if (! isatty (STDERR_FILENO) || (options.midiFile == juce::File() && seconds < 30.0))
        return {};

    return [lastShown = -1] (double done) mutable
    {
        const auto percent = static_cast<int> (done * 100.0);
        if (percent / 5 != lastShown / 5)
        {
            lastShown = percent;
            std::cerr << "\rrendering " << percent << " %" << (percent >= 100 ? "\n" : "") << std::flush;
        }
    };
}

int failWith (const juce::String& reason)
{
    std::cerr << "rumo-render: " << reason << "\n";
    return 1;
}

// The file is written all the same: a warning, not a failure.
void warnAbout (const render::Clipping& clipping, const render::Options& options, const juce::File& target)
{
    if (clipping.samples == 0)
        return;

    std::cerr << "rumo-render: warning: " << clipping.samples << " samples of " << target.getFileName()
              << " passed full scale and were clipped (peak " << juce::String (clipping.peak, 2) << ", "
              << "+" << juce::String (juce::Decibels::gainToDecibels (clipping.peak), 1) << " dBFS) in the "
              << options.bitDepth << "-bit file; lower the volume or the drive, or use --bits 32\n";
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    render::Options options;
    if (const auto r = render::parseArguments (juce::StringArray (argv + 1, argc - 1), options); r.failed())
        return failWith (r.getErrorMessage());

    if (options.showHelp)
    {
        std::cout << render::usage() << "\n";
        return 0;
    }

    if (! options.allPresets)
    {
        render::Clipping clipping;
        if (const auto r = render::renderToFile (options, options.output, progressPrinter (options), &clipping);
            r.failed())
            return failWith (r.getErrorMessage());

        std::cout << "Wrote " << options.output.getFullPathName() << "\n";
        warnAbout (clipping, options, options.output);
        return 0;
    }

    if (! options.output.isDirectory() && ! options.output.createDirectory())
        return failWith ("cannot write " + options.output.getFullPathName() + ": cannot create the folder");

    const auto& presets = Presets::getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        auto perPreset = options;
        perPreset.preset = static_cast<int> (i);
        const auto target = options.output.getChildFile (render::fileNameForPreset (presets[i].name));

        render::Clipping clipping;
        if (const auto r = render::renderToFile (perPreset, target, progressPrinter (perPreset), &clipping); r.failed())
            return failWith (r.getErrorMessage());

        std::cout << "Wrote " << target.getFullPathName() << "\n";
        warnAbout (clipping, perPreset, target);
    }

    return 0;
}
