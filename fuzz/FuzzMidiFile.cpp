// Any bytes as a MIDI file handed to rumo-render: reading it either fails with a
// reason and no events, or gives events at playable times, which then render to
// sane audio.

#include "FuzzCommon.h"
#include "offline/MidiFile.h"
#include "offline/OfflineRender.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    juce::MidiMessageSequence events;
    const auto result = offline::readMidiFile (stream, events);

    if (result.failed())
    {
        fuzz::require (events.getNumEvents() == 0, "a failed read gives no events");
        fuzz::require (result.getErrorMessage().isNotEmpty(), "a failed read says why");
        return 0;
    }

    for (const auto* event : events)
    {
        const auto time = event->message.getTimeStamp();
        fuzz::require (std::isfinite (time) && time >= 0.0 && time <= offline::longestSong, "event times are playable");
    }

    // Rendered briefly: the first quarter second of the song, short blocks, a short tail.
    juce::MidiMessageSequence start;
    for (const auto* event : events)
        if (event->message.getTimeStamp() < 0.25)
            start.addEvent (event->message);

    offline::Spec spec;
    spec.sampleRate = 22050.0;
    spec.blockSize = 64;
    spec.tail = 0.05;

    RumoProcessor processor;
    const auto audio = offline::render (processor, start, spec);
    fuzz::requireSaneAudio (audio);
    return 0;
}
