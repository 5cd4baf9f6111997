#include "window/HitExport.h"

HitExport::HitExport (RumoProcessor& processor, int hitNote, int hitVelocity)
{
    offline::Note hit; // rumo-render's default note until one was played
    if (juce::isPositiveAndBelow (hitNote, 128))
    {
        hit.number = hitNote;
        hit.velocity = juce::jlimit (1, 127, hitVelocity);
    }
    job.events = offline::eventsOf ({ hit });

    if (processor.getSampleRate() > 0.0)
        job.spec.sampleRate = processor.getSampleRate();

    const auto userPreset = processor.getSelectedUserPreset();
    job.sound = processor.makeUserPreset (
        userPreset.isNotEmpty() ? userPreset : processor.getProgramName (processor.getCurrentProgram()));
}

juce::Result HitExport::writeInto (const juce::File& folder, juce::File& written) const
{
    if (! folder.isDirectory())
        return juce::Result::fail ("cannot create a temporary folder for the file");

    written = folder.getChildFile (fileName());
    return writeTo (written);
}
