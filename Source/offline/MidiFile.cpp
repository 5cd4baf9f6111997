#include "offline/MidiFile.h"

namespace offline
{
namespace
{
juce::Result fail (const juce::String& reason) { return juce::Result::fail (reason); }
} // namespace

juce::Result readMidiFile (juce::InputStream& stream, juce::MidiMessageSequence& events)
{
    events.clear();

    juce::MidiFile midi;
    if (! midi.readFrom (stream) || midi.getTimeFormat() == 0)
        return fail ("not a standard MIDI file");

    // Timecode-based files give the frames per second in the high byte and the
    // ticks per frame in the low one; with either 0 every time is undefined.
    const auto format = static_cast<int> (midi.getTimeFormat());
    if (format < 0 && (format & 0xff) == 0)
        return fail ("its timecode has no frames or no ticks");

    midi.convertTimestampTicksToSeconds();

    for (int track = 0; track < midi.getNumTracks(); ++track)
    {
        for (const auto* event : *midi.getTrack (track))
        {
            const auto& message = event->message;
            if (message.isMetaEvent() || message.isSysEx())
                continue;

            const auto time = message.getTimeStamp();
            if (! (time >= 0.0 && time <= longestSong))
            {
                events.clear();
                return fail ("it plays longer than " + juce::String (longestSong / 60.0) + " minutes");
            }

            events.addEvent (message);
        }
    }

    events.sort();
    events.updateMatchedPairs();
    return juce::Result::ok();
}

juce::Result readMidiFile (const juce::File& file, juce::MidiMessageSequence& events)
{
    events.clear();

    const auto cannotRead = "cannot read MIDI file " + file.getFullPathName() + ": ";
    if (! file.exists())
        return fail (cannotRead + "there is no such file");
    if (file.isDirectory())
        return fail (cannotRead + "it is a folder");

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return fail (cannotRead + stream.getStatus().getErrorMessage());

    if (const auto r = readMidiFile (stream, events); r.failed())
        return fail (cannotRead + r.getErrorMessage());

    return juce::Result::ok();
}
} // namespace offline
