/*
 * Turns a hit, or the instance's present sound when there is none, into an offline job that
 * writeInto renders under the job's own file name.
 */
#include "window/HitExport.h"

HitExport::HitExport (const Instance& instance, const LastHit::Picture& hit, const juce::String& soundName)
{
    offline::Note note; // rumo-render's default note until one was played
    const auto played = hit.hit > 0 && juce::isPositiveAndBelow (hit.note, 128);
    if (played)
    {
        note.number = hit.note;
        // A velocity of 0 would mean note-off in MIDI, so it is raised to 1.
        note.velocity = juce::jlimit (1, 127, hit.velocity);
    }
    job.events = offline::eventsOf ({ note });

    // Without a rate from the host, the job keeps the one it was constructed with.
    if (instance.getSampleRate() > 0.0)
        job.spec.sampleRate = instance.getSampleRate();

    if (played)
    {
        job.sound = InstanceState::soundOf (hit, soundName);
        job.keys = hit.keys;
        job.start = hit.start;
    }
    else
    {
        job.sound = instance.getState().makeUserPreset (soundName);
        job.microtuning = instance.getState().getMicrotuning();
    }
}

juce::Result HitExport::writeInto (const juce::File& folder, juce::File& written) const
{
    if (! folder.isDirectory())
        return juce::Result::fail ("cannot create a temporary folder for the file");

    written = folder.getChildFile (fileName());
    return writeTo (written);
}
