#pragma once

#include "offline/RenderJob.h"
#include "state/Settings.h"

#include <map>
#include <optional>
#include <set>

// rumo-render's command line: what it takes, and the render job it makes of it.
namespace render
{
using Note = offline::Note;

// The command line's choices; the render's own (rate, block size, tail) are the base.
struct Options : offline::Spec
{
    juce::File midiFile;                     // used when set
    std::vector<Note> notes;                 // used when there is no MIDI file
    std::optional<int> preset;               // factory program index
    std::optional<Preset> userPreset;        // a library sound or one of the user's own presets, by name
    std::map<juce::String, float> overrides; // parameter ID -> plain value
    Settings::Values settings;               // voice mode and bend range, where given
    std::set<int> settingsGiven;             // indices of Settings::specs() given on the command line
    juce::File scaleFile, mappingFile;       // a Scala scale and keyboard mapping, when given
    int bitDepth = 24;                       // 16 or 24 (integer) or 32 (float)
    juce::File output;                       // a file, or a folder with allPresets
    bool toStandardOutput = false;           // "-o -": the WAV file's bytes go to standard output
    bool allPresets = false;
    bool showHelp = false;
    bool showVersion = false;
};

juce::String usage();

// Reads the command line; a failed result carries the one-line reason.
juce::Result parseArguments (const juce::StringArray& args, Options& options);

// The job of one output file: the chosen factory or user preset (the first
// factory preset when none is), the settings and the values set on top of it,
// and the notes or the MIDI file's events; a MIDI file that cannot be read, or
// holds no notes, fails with the reason.
juce::Result makeJob (const Options& options, offline::Job& job);

// The warning for the job's notes that the keyboard mapping leaves silent, as a
// line; empty when every note sounds.
juce::String unmappedNotesWarning (const Options& options, const offline::Job& job);
} // namespace render
