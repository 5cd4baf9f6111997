#pragma once

#include "presets/SoundLibrary.h"
#include "presets/UserPresets.h"

#include <juce_core/juce_core.h>

// What the preset chooser offers: the factory presets in program order, the
// library's sounds by category, then the user's preset files by name, including
// those that cannot be loaded (with the reason), which stepping passes over.
class PresetList
{
public:
    struct Item
    {
        juce::String name;
        int program = -1;                           // the factory program, or -1
        juce::File file;                            // the user preset's file
        juce::String problem;                       // why a user preset cannot be loaded; empty when it can
        const SoundLibrary::Sound* sound = nullptr; // the library's sound, or nullptr

        bool isUserPreset() const noexcept { return program < 0 && sound == nullptr; }
        bool isLibrarySound() const noexcept { return sound != nullptr; }
        bool isLoadable() const noexcept { return problem.isEmpty(); }
    };

    // The factory presets and the library alone until the first refresh.
    PresetList();

    // Lists the folder's files again.
    void refresh (const juce::File& userFolder);

    const std::vector<Item>& getItems() const noexcept { return items; }

    // The item of a factory program, of a user preset or of a library sound by
    // name; -1 when it is not listed.
    int indexOfProgram (int program) const noexcept;
    int indexOfUserPreset (const juce::String& name) const noexcept;
    int indexOfLibrarySound (const juce::String& name) const noexcept;

    // The loadable item |steps| away from an item, wrapping at both ends; from
    // no item (-1), a step forwards reaches the first and a step back the last.
    int step (int fromIndex, int steps) const noexcept;

private:
    std::vector<Item> items;
    size_t numFactory = 0, numBuiltIn = 0; // the factory presets; those and the library's sounds
};
