// Any bytes as a saved state: restoring them never crashes, leaves every
// parameter inside its range, the settings at listed values and the instrument
// playing sane audio.

#include "FuzzCommon.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto processor = fuzz::preparedProcessor();
    processor->setStateInformation (data, static_cast<int> (std::min<size_t> (size, 1 << 20)));

    for (auto* param : processor->getParameters())
    {
        const auto value = param->getValue();
        fuzz::require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "parameter inside its range");
    }

    const auto settings = processor->state.getSettings();
    fuzz::require (Settings::isValid (settings), "every setting at one of its values");

    juce::AudioBuffer<float> buffer (2, 256);
    for (int block = 0; block < 8; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
            midi.addEvent (juce::MidiMessage::noteOn (1, 43, (juce::uint8) 127), 100); // a slide in mono
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 200);             // bent as far as it goes
        }
        processor->processBlock (buffer, midi);
        fuzz::requireSaneAudio (buffer);
    }

    return 0;
}
