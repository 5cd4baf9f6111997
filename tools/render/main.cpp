// rumo-render: MIDI through PELN RUMO into WAV files. See --help.

#include "Presets.h"
#include "Renderer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <unistd.h>

#if JUCE_WINDOWS
#include <fcntl.h>
#include <io.h>
#endif

namespace
{
// Shows progress on renders long enough to wait for, when someone is watching.
offline::Progress progressPrinter (const render::Options& options)
{
    // With no notes on the command line only the tail counts. A tail of 2 s and a last note of 0.5
    // s at 10 s make 12.5 s.
    const auto seconds = options.tail.value_or (RumoProcessor::tailSeconds) +
                         (options.notes.empty() ? 0.0 : options.notes.back().start + options.notes.back().length);
    // The test is on standard error, where the progress goes, so redirecting standard output
    // leaves it on. A MIDI file's length is not known at this point, so it gets progress whatever
    // its length; notes from the command line need 30 s. The empty function returned means no
    // progress.
    if (! isatty (STDERR_FILENO) || (options.midiFile == juce::File() && seconds < 30.0))
        return {};

    // The lambda keeps its own lastShown between calls, which is why it is mutable. -1 / 5 is 0 in
    // integer division, so 0 to 4 % print nothing and the first figure appears at 5 % or later.
    return [lastShown = -1] (double done) mutable
    {
        const auto percent = static_cast<int> (done * 100.0);
        // Integer division makes steps of five: 12 and 14 both give 2 and stay quiet, 15 gives 3
        // and prints.
        if (percent / 5 != lastShown / 5)
        {
            lastShown = percent;
            std::cerr << "\rrendering " << percent << " %" << (percent >= 100 ? "\n" : "") << std::flush;
        }
    };
}

// Returns the exit code, so a caller can report and leave in one statement. Standard error keeps
// the message out of a WAV file piped through standard output.
int failWith (const juce::String& reason)
{
    std::cerr << "rumo-render: " << reason << "\n";
    return 1;
}

// Empty text prints nothing, so callers pass on what they get without testing it first.
void warn (const juce::String& warning)
{
    if (warning.isNotEmpty())
        std::cerr << "rumo-render: warning: " << warning << "\n";
}

// The file is written all the same: warnings, not failures.
void warnAbout (const offline::Outcome& outcome, const offline::Job& job, const juce::String& target)
{
    // The plus sign is fixed text because a clipped peak lies above 1: a peak of 1.26 reads as
    // +2.0 dBFS.
    const auto& clipping = outcome.clipping;
    if (clipping.samples > 0)
        warn (juce::String (clipping.samples) + " samples of " + target + " passed full scale and were clipped (peak " +
              juce::String (clipping.peak, 2) + ", +" +
              juce::String (juce::Decibels::gainToDecibels (clipping.peak), 1) + " dBFS) in the " +
              juce::String (job.bitDepth) + "-bit file; lower the volume or the drive, or use --bits 32");

    warn (outcome.ending.describe (target));
}

// The whole file at once: the header's sizes are known only at its end, and a pipe
// cannot seek back to them.
juce::Result writeToStandardOutput (const juce::MemoryBlock& bytes)
{
#if JUCE_WINDOWS
    // Text mode would turn every 0x0a byte of the samples into two.
    _setmode (_fileno (stdout), _O_BINARY);
#endif
    // With an item size of 1 the result counts bytes, so a short write shows as a smaller number.
    // The flush belongs to the check, since buffered bytes may fail only there.
    const auto written = std::fwrite (bytes.getData(), 1, bytes.getSize(), stdout);
    if (written != bytes.getSize() || std::fflush (stdout) != 0)
        return juce::Result::fail ("cannot write to standard output: " + juce::String (std::strerror (errno)));
    return juce::Result::ok();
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

    if (options.showVersion)
    {
        std::cout << "rumo-render " JucePlugin_VersionString " (" JucePlugin_Name ")\n";
        return 0;
    }

    // Refused before any rendering starts, so the user does not wait for a result that cannot be
    // delivered.
    if (options.toStandardOutput && isatty (STDOUT_FILENO))
        return failWith ("-o - writes the WAV file to standard output, which is a terminal here: "
                         "pipe it into a program, or give a file");

    // One file, or one per factory preset named by the instrument's own rule.
    auto renderOne = [&] (const render::Options& chosen, std::optional<juce::File> target)
    {
        offline::Job job;
        if (const auto r = render::makeJob (chosen, job); r.failed())
            return failWith (r.getErrorMessage());

        offline::Outcome outcome;
        // Nothing but the WAV bytes may reach standard output on this path: there is no "Wrote"
        // line, and the warnings go to standard error.
        if (chosen.toStandardOutput)
        {
            juce::MemoryBlock bytes;
            if (const auto r = offline::run (job, bytes, progressPrinter (chosen), &outcome); r.failed())
                return failWith (r.getErrorMessage());
            if (const auto r = writeToStandardOutput (bytes); r.failed())
                return failWith (r.getErrorMessage());

            warn (render::unmappedNotesWarning (chosen, job));
            warnAbout (outcome, job, "the WAV file");
            return 0;
        }

        // Without a target the output is a folder, and the job, complete by now, supplies the
        // file's name.
        const auto file = target.value_or (chosen.output.getChildFile (offline::fileName (job)));
        if (const auto r = offline::run (job, file, progressPrinter (chosen), &outcome); r.failed())
            return failWith (r.getErrorMessage());

        std::cout << "Wrote " << file.getFullPathName() << "\n";
        warn (render::unmappedNotesWarning (chosen, job));
        warnAbout (outcome, job, file.getFileName());
        return 0;
    };

    if (! options.allPresets)
        return renderOne (options, options.output);

    if (! options.output.isDirectory() && ! options.output.createDirectory())
        return failWith ("cannot write " + options.output.getFullPathName() + ": cannot create the folder");

    for (size_t i = 0; i < Presets::getFactoryPresets().size(); ++i)
    {
        // A fresh copy each time changes the preset alone; notes, settings and overrides stay the
        // same for all the files.
        auto perPreset = options;
        perPreset.preset = static_cast<int> (i);
        // The first failure ends the run with its exit code; files already written stay.
        if (const auto exitCode = renderOne (perPreset, std::nullopt); exitCode != 0)
            return exitCode;
    }

    return 0;
}
