#include "host/WellFormedMidi.h"

#include <algorithm>

namespace
{
// What an event takes in a MidiBuffer beside its bytes: its position and its size.
constexpr int eventHeaderBytes = static_cast<int> (sizeof (juce::int32) + sizeof (juce::uint16));

bool isSystemExclusiveOrMeta (juce::uint8 status) noexcept
{
    return status == 0xf0 || status == 0xf7 || status == 0xff;
}
} // namespace

WellFormedMidi::WellFormedMidi() { copy.ensureSize (keptBytes + roomForKeyboard); }

bool WellFormedMidi::isWellFormed (const juce::MidiMessageMetadata& event) noexcept
{
    if (event.numBytes < 1 || event.data[0] < 0x80)
        return false;

    const auto status = event.data[0];
    if (isSystemExclusiveOrMeta (status))
        return true;

    if (event.numBytes != juce::MidiMessage::getMessageLengthFromFirstByte (status))
        return false;

    return std::all_of (event.data + 1, event.data + event.numBytes, [] (auto byte) { return byte < 0x80; });
}

bool WellFormedMidi::isPlayed (const juce::MidiMessageMetadata& event) noexcept
{
    return isWellFormed (event) && ! isSystemExclusiveOrMeta (event.data[0]);
}

bool WellFormedMidi::TakenControllers::takes (const juce::MidiMessageMetadata& event) const noexcept
{
    if (event.numBytes != 3 || (event.data[0] & 0xf0) != 0xb0)
        return false;
    const auto number = event.data[1] & 0x7f;
    return ((number < 64 ? low >> number : high >> (number - 64)) & 1u) != 0;
}

juce::MidiBuffer& WellFormedMidi::of (juce::MidiBuffer& incoming) noexcept { return of (incoming, {}); }

juce::MidiBuffer& WellFormedMidi::of (juce::MidiBuffer& incoming, TakenControllers taken) noexcept
{
    const auto kept = [taken] (const juce::MidiMessageMetadata& event)
    { return isPlayed (event) && ! (taken.any() && taken.takes (event)); };

    if (std::all_of (incoming.begin(), incoming.end(), kept))
        return incoming;

    copy.clear();
    int bytesUsed = 0;

    for (const auto event : incoming)
    {
        if (! kept (event))
            continue;

        bytesUsed += event.numBytes + eventHeaderBytes;
        if (bytesUsed > keptBytes)
            break;

        copy.addEvent (event.data, event.numBytes, event.samplePosition);
    }

    return copy;
}
