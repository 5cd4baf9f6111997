#include "host/PerNoteEvents.h"

PerNoteEvents::PerNoteEvents()
{
    gathered.ensureSize (reservedBytes);
    merged.ensureSize (mergedBytes);
}

void PerNoteEvents::add (const juce::uint8* bytes, int size, int sample) noexcept
{
    if (gathered.data.size() + footprint (size) <= reservedBytes)
        gathered.addEvent (bytes, size, std::max (0, sample));
}

void PerNoteEvents::note (bool on, int sample, int noteId, int channel, int key, double velocity) noexcept
{
    if (! juce::isPositiveAndBelow (key, 128))
        return;

    const auto midiChannel = juce::jlimit (1, 16, channel + 1);
    if (on && noteId >= 0)
    {
        juce::uint8 bytes[NoteMessages::maxSize];
        const auto size = NoteMessages::write ({ NoteMessages::Kind::noteId, noteId, midiChannel, key }, bytes);
        add (bytes, size, sample);
    }

    const auto level = static_cast<float> (juce::jlimit (0.0, 1.0, velocity));
    const auto message =
        on ? juce::MidiMessage::noteOn (midiChannel, key, level) : juce::MidiMessage::noteOff (midiChannel, key, level);
    add (message.getRawData(), message.getRawDataSize(), sample);
}

void PerNoteEvents::expression (
    NoteMessages::Kind kind, int sample, int noteId, int channel, int key, double value) noexcept
{
    juce::uint8 bytes[NoteMessages::maxSize];
    const auto size = NoteMessages::write ({ kind, noteId, channel < 0 ? -1 : channel + 1, key, value }, bytes);
    add (bytes, size, sample);
}

juce::MidiBuffer& PerNoteEvents::mergedWith (juce::MidiBuffer& midi) noexcept
{
    if (gathered.isEmpty())
        return midi;

    // Room for the on-screen keyboard's notes, which join the block after this.
    if (midi.data.size() + gathered.data.size() + keyboardBytes > mergedBytes)
    {
        gathered.clear();
        return midi;
    }

    merged.clear();
    for (const auto event : midi)
        merged.addEvent (event.data, event.numBytes, event.samplePosition);
    for (const auto event : gathered)
        merged.addEvent (event.data, event.numBytes, event.samplePosition);
    gathered.clear();
    return merged;
}
