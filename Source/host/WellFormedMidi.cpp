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

WellFormedMidi::WellFormedMidi() { kept.ensureSize (keptBytes + roomForKeyboard); }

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

juce::MidiBuffer& WellFormedMidi::of (juce::MidiBuffer& incoming) noexcept
{
    if (std::all_of (incoming.begin(), incoming.end(), isPlayed))
        return incoming;

    kept.clear();
    int bytesUsed = 0;

    for (const auto event : incoming)
    {
        if (! isPlayed (event))
            continue;

        bytesUsed += event.numBytes + eventHeaderBytes;
        if (bytesUsed > keptBytes)
            break;

        kept.addEvent (event.data, event.numBytes, event.samplePosition);
    }

    return kept;
}
