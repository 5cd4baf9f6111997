#pragma once

#include "presets/UserPresets.h"

#include <juce_core/juce_core.h>

// What the preset chooser offers: the factory presets in program order, then the
// user's preset files by name, including those that cannot be loaded (with the
// reason), which stepping passes over.
class PresetList
{
public:
    struct Item
    {
        juce::String name;
        int program = -1;     // the factory program, or -1 for a user preset
        juce::File file;      // the user preset's file
        juce::String problem; // why a user preset cannot be loaded; empty when it can

        bool isUserPreset() const noexcept { return program < 0; }
        bool isLoadable() const noexcept { return problem.isEmpty(); }
    };

    // The factory presets alone until the first refresh.
    PresetList();

    // Lists the folder's files again.
    void refresh (const juce::File& userFolder);

    const std::vector<Item>& getItems() const noexcept { return items; }

    // The item of a factory program or of a user preset by name; -1 when neither is listed.
    int indexOfProgram (int program) const noexcept;
    int indexOfUserPreset (const juce::String& name) const noexcept;

    // The loadable item |steps| away from an item, wrapping at both ends; from
    // no item (-1), a step forwards reaches the first and a step back the last.
    int step (int fromIndex, int steps) const noexcept;

private:
    std::vector<Item> items;
    size_t numFactory = 0;
};
