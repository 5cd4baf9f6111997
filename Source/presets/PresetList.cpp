/*
 * Keeps everything the chooser shows in one vector of three consecutive blocks: factory presets,
 * library sounds, user files. The constructor fills the first two and records where each ends;
 * refresh cuts back to that second mark and appends the folder's files anew. Indices below
 * numBuiltIn therefore stay put, while a user preset's index may change with every refresh.
 */
#include "presets/PresetList.h"

#include "Presets.h"

PresetList::PresetList()
{
    const auto& factory = Presets::getFactoryPresets();
    for (size_t i = 0; i < factory.size(); ++i)
        items.push_back ({ factory[i].name, static_cast<int> (i), {}, {} });
    numFactory = items.size();

    for (const auto& sound : SoundLibrary::sounds())
        items.push_back ({ sound.preset.name, -1, {}, {}, &sound });
    numBuiltIn = items.size();
}

void PresetList::refresh (const juce::File& userFolder)
{
    items.resize (numBuiltIn);

    for (const auto& entry : UserPresets::list (userFolder))
        items.push_back ({ entry.name, -1, entry.file, entry.problem });
}

int PresetList::indexOfProgram (int program) const noexcept
{
    // The factory block comes first and in program order, so a program number is its own index.
    return program >= 0 && static_cast<size_t> (program) < numFactory ? program : -1;
}

int PresetList::indexOfUserPreset (const juce::String& name) const noexcept
{
    for (auto i = numBuiltIn; i < items.size(); ++i)
        if (items[i].name == name)
            return static_cast<int> (i);

    return -1;
}

int PresetList::indexOfLibrarySound (const juce::String& name) const noexcept
{
    for (auto i = numFactory; i < numBuiltIn; ++i)
        if (items[i].name == name)
            return static_cast<int> (i);

    return -1;
}

int PresetList::step (int fromIndex, int steps) const noexcept
{
    const auto count = static_cast<int> (items.size());
    if (count == 0 || steps == 0)
        return fromIndex;

    const auto direction = steps > 0 ? 1 : -1;
    // With no valid start, begin just outside the list: of 10 items, a step forwards goes from -1
    // to 0 and a step back from 10 to 9.
    auto index = fromIndex < 0 || fromIndex >= count ? (direction > 0 ? -1 : count) : fromIndex;

    for (auto remaining = std::abs (steps); remaining > 0;)
    {
        // Every factory preset loads, so a loadable item is never more than one lap away.
        index = (index + direction + count) % count;
        if (items[static_cast<size_t> (index)].isLoadable())
            --remaining;
    }

    return index;
}
