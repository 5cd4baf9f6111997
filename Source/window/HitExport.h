#pragma once

#include "instance/Instance.h"
#include "offline/RenderJob.h"

// The last hit as a WAV file: the sound it was played with (every parameter and
// setting as they were at its note, the keys as they were tuned then, and the phase
// and pitch its voice carried into it), playing its note at its velocity, held half a second as
// rumo-render holds a note and rendered until silent, 24-bit at the instance's
// rate (48 kHz before a host has given one). A processor of its own renders it
// on the calling thread, never the audio thread's.
class HitExport
{
public:
    // The hit under the name the chooser showed for its sound; before any hit,
    // rumo-render's default note with the sound as it is now.
    HitExport (const Instance& instance, const LastHit::Picture& hit, const juce::String& soundName);

    // The sound's name and the note: "Hard Knock C1.wav", "Hard Knock (edited) D1.wav".
    juce::String fileName() const { return offline::fileName (job); }

    // Renders the hit into the file, replacing it; a failure says why.
    juce::Result writeTo (const juce::File& target) const { return offline::run (job, target); }

    // Renders the hit into a file of that name in the folder, for a drag out of
    // the window.
    juce::Result writeInto (const juce::File& folder, juce::File& written) const;

private:
    offline::Job job;
};
