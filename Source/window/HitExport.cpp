#include "window/HitExport.h"

#include "presets/UserPresets.h"

HitExport::HitExport (RumoProcessor& processor, int hitNote, int hitVelocity)
{
    if (juce::isPositiveAndBelow (hitNote, 128))
    {
        hit.number = hitNote;
        hit.velocity = juce::jlimit (1, 127, hitVelocity);
    }
    if (processor.getSampleRate() > 0.0)
        spec.sampleRate = processor.getSampleRate();

    processor.getStateInformation (state);

    const auto userPreset = processor.getSelectedUserPreset();
    presetName = userPreset.isNotEmpty() ? userPreset : processor.getProgramName (processor.getCurrentProgram());
}

juce::String HitExport::fileName() const
{
    return UserPresets::sanitiseName (presetName + " " +
                                      juce::MidiMessage::getMidiNoteName (hit.number, true, true, 3)) +
           ".wav";
}

juce::Result HitExport::writeTo (const juce::File& target) const
{
    RumoProcessor processor;
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    const auto audio = offline::render (processor, offline::eventsOf ({ hit }), spec);
    return offline::writeWav (audio, spec.sampleRate, bitDepth, target);
}

juce::Result HitExport::writeInto (const juce::File& folder, juce::File& written) const
{
    if (! folder.isDirectory())
        return juce::Result::fail ("cannot create a temporary folder for the file");

    written = folder.getChildFile (fileName());
    return writeTo (written);
}
