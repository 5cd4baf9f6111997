#pragma once

#include "PluginProcessor.h"

class RumoEditor final : public juce::GenericAudioProcessorEditor
{
public:
    explicit RumoEditor (RumoProcessor& p)
        : juce::GenericAudioProcessorEditor (p)
    {
    }
};
