#pragma once

// userfiles/: where a user's own files live and the settings file every
// instance shares. Depends on nothing of the instrument but the reader of
// numbers in outside text.

#include <juce_core/juce_core.h>

#include <array>

// What a user chooses once for every instance, kept in a small text file of the
// user's configuration rather than in any instance's state: the window's scale,
// the folder the last hit was last exported to and the one scales were last
// chosen in, and the Standalone app's controller bindings. A missing or damaged file gives the defaults.
namespace UserSettings
{
// Overrides the file, for tests and for users who keep their settings elsewhere.
inline constexpr const char* fileVariable = "PELN_RUMO_SETTINGS_FILE";
inline constexpr juce::int64 largestFile = 64 * 1024; // bytes

// The window scales offered, in percent of the 720 x 400 window.
inline constexpr std::array<int, 5> windowScales{ 75, 100, 125, 150, 200 };
inline constexpr int defaultWindowScale = 100;

struct Values
{
    int windowScale = defaultWindowScale;
    juce::File exportFolder; // none until a hit was exported
    juce::File scaleFolder;  // none until a scale was chosen
    // The Standalone app's MIDI-learn bindings as their text ("sweep:74"), kept
    // here rather than in its state: its controllers stay bound whatever it loads.
    juce::String standaloneMidiLearn;
};

// Where the export chooser opens: the folder last exported to while it exists,
// else ~/Music when there is one, else the home folder.
juce::File exportStartFolder (const Values& values);

// Where the scale chooser opens: the folder of the last files chosen in it while
// it exists, else the home folder.
juce::File scaleStartFolder (const Values& values);

// $PELN_RUMO_SETTINGS_FILE, else "PELN Audio/PELN RUMO.settings" in the user's
// settings folder: $XDG_CONFIG_HOME, else ~/.config; on Windows, %APPDATA%.
juce::File file();

// The Standalone app's own file (its window's place, audio and MIDI setup, last
// sound) beside the shared one, so it follows the same variables: "PELN RUMO
// Standalone.settings" in that file's folder.
juce::File standaloneAppFile();

// Where earlier versions' Standalone app kept that file: the framework's default,
// ~/.config/PELN RUMO.settings, whatever the variables say.
juce::File earlierStandaloneAppFile();

// Moves a file to where it is kept now when only the earlier place holds one;
// anything else leaves both places as they are.
void moveEarlierFile (const juce::File& earlier, const juce::File& current);

// The settings a file holds; anything missing, unknown or not one of the offered
// values gives that setting's default.
Values read (const juce::File& settingsFile);

// Written to a temporary file beside the target and renamed over it.
juce::Result write (const Values& values, const juce::File& settingsFile);
} // namespace UserSettings
