#pragma once

#include "PluginProcessor.h"

#include <cmath>
#include <vector>

namespace testing_helpers
{
// A processor prepared as a host would prepare it.
inline std::unique_ptr<RumoProcessor>
makePreparedProcessor (double sampleRate = 48000.0, int blockSize = 512, int numChannels = 2)
{
    auto processor = std::make_unique<RumoProcessor>();
    processor->setPlayConfigDetails (0, numChannels, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

inline juce::MidiBuffer noteOn (int note, float velocity = 1.0f, int sample = 0)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), sample);
    return midi;
}

// Runs blocks of blockSize through the processor, the given MIDI in the first
// block, and returns every channel concatenated block after block.
inline juce::AudioBuffer<float>
render (RumoProcessor& processor, juce::MidiBuffer firstBlockMidi, int totalSamples, int blockSize = 512)
{
    const auto numChannels = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> out (numChannels, totalSamples);
    juce::AudioBuffer<float> block (numChannels, blockSize);

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        const auto n = std::min (blockSize, totalSamples - start);
        block.setSize (numChannels, n, false, false, true);
        juce::MidiBuffer midi;
        if (start == 0)
            midi.swapWith (firstBlockMidi);

        processor.processBlock (block, midi);

        for (int c = 0; c < numChannels; ++c)
            out.copyFrom (c, start, block, c, 0, n);
    }

    return out;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

inline float plainValue (RumoProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

inline void setPlainValue (RumoProcessor& processor, const char* id, float value)
{
    auto* param = processor.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}
} // namespace testing_helpers
