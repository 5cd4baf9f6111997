// Any bytes as a saved state: restoring them never crashes, leaves every
// parameter inside its range, the settings at listed values, every controller
// binding a controller 0 to 119 bound to one parameter, and the instrument
// playing sane audio, its bound controllers moving their parameters.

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

    const auto bindings = processor->instance.getMidiLearn().getBindings();
    for (size_t i = 0; i < ControllerBindings::numTargets; ++i)
    {
        const auto controller = bindings.controllerOf[i];
        fuzz::require (controller == ControllerBindings::none ||
                           (ControllerBindings::isController (controller) &&
                            ControllerBindings::isTarget (static_cast<int> (i)) &&
                            bindings.parameterOf (controller) == static_cast<int> (i)),
                       "a binding is one controller 0 to 119 for one parameter or panel setting");
    }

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
        for (const auto controller : bindings.controllerOf)
            if (controller != ControllerBindings::none)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, block * 16), 300);
        processor->processBlock (buffer, midi);
        processor->instance.getMidiLearn().look();
        fuzz::requireSaneAudio (buffer);
        fuzz::require (Settings::isValid (processor->state.getSettings()),
                       "a controller keeps a setting at its values");
    }

    return 0;
}
