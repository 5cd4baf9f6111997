#pragma once

#include "PluginProcessor.h"
#include "offline/OfflineRender.h"
#include "state/Settings.h"

#include <functional>
#include <map>
#include <optional>

// Offline rendering of MIDI through the instrument: what rumo-render runs.
namespace render
{
using Note = offline::Note;

// The command line's choices; the render's own (rate, block size, tail) are the base.
struct Options : offline::Spec
{
    juce::File midiFile;                     // used when set
    std::vector<Note> notes;                 // used when there is no MIDI file
    std::optional<int> preset;               // factory program index
    std::map<juce::String, float> overrides; // parameter ID -> plain value
    Settings::Values settings;               // voice mode and bend range
    int bitDepth = 24;                       // 16 or 24 (integer) or 32 (float)
    juce::File output;                       // a file, or a folder with allPresets
    bool allPresets = false;
    bool showHelp = false;
};

juce::String usage();

// A note name as the window's keyboard shows it (C1 = 36, middle C is C3, sharps
// as #, flats as b), or none.
std::optional<int> noteNumber (const juce::String& name);

// Reads the command line; a failed result carries the one-line reason.
juce::Result parseArguments (const juce::StringArray& args, Options& options);

// The events to play, timed in seconds.
juce::Result loadEvents (const Options& options, juce::MidiMessageSequence& events);

// The notes and controllers of a standard MIDI file, all tracks, timed in seconds;
// a file that is not one, or that plays longer than an hour, fails and gives none.
juce::Result readMidiFile (juce::InputStream& stream, juce::MidiMessageSequence& events);

// Selects the preset and applies the overrides on a fresh processor.
juce::Result configure (RumoProcessor& processor, const Options& options);

using Progress = offline::Progress;

// What of a render passed full scale: its largest magnitude and how many samples
// (of every channel) an integer file had to clip.
struct Clipping
{
    float peak = 0.0f;
    int samples = 0;
};

Clipping clippingIn (const juce::AudioBuffer<float>& audio);

// The whole job of one output file; returns where it went or why it failed, and
// fills in what an integer file clipped.
juce::Result renderToFile (const Options& options,
                           const juce::File& target,
                           const Progress& progress = {},
                           Clipping* clipping = nullptr);

juce::String fileNameForPreset (const juce::String& presetName);
} // namespace render
