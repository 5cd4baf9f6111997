#include "window/HitExport.h"

#include "offline/OfflineRender.h"
#include "presets/UserPresets.h"

HitExport::HitExport (RumoProcessor& processor, int hitNote, int hitVelocity)
    : note (juce::isPositiveAndBelow (hitNote, 128) ? hitNote : defaultNote)
    , velocity (juce::jlimit (1, 127, hitNote >= 0 ? hitVelocity : 100))
    , rate (processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0)
{
    processor.getStateInformation (state);

    const auto userPreset = processor.getSelectedUserPreset();
    presetName = userPreset.isNotEmpty() ? userPreset : processor.getProgramName (processor.getCurrentProgram());
}

juce::String HitExport::fileName() const
{
    return UserPresets::sanitiseName (presetName + " " + juce::MidiMessage::getMidiNoteName (note, true, true, 3)) +
           ".wav";
}

juce::Result HitExport::writeTo (const juce::File& target) const
{
    RumoProcessor processor;
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    offline::Spec spec;
    spec.sampleRate = rate;
    const auto audio = offline::render (processor, offline::eventsOf ({ { note, 0.0, noteSeconds, velocity } }), spec);
    return offline::writeWav (audio, rate, bitDepth, target);
}

juce::Result HitExport::writeToTemporaryFile (juce::File& written) const
{
    // One folder per export: a file the desktop still reads is never overwritten.
    const auto folder = juce::File::createTempFile ("rumo-hit");
    if (! folder.createDirectory())
        return juce::Result::fail ("cannot create a temporary folder at " + folder.getFullPathName());

    written = folder.getChildFile (fileName());
    return writeTo (written);
}
