#pragma once

#include "ui/KnobSlider.h"
#include "ui/Theme.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace peln::ui
{
// The look of every control's caption: monospaced bold at the theme's fontM, muted.
inline void styleCaption (juce::Label& label)
{
    const auto& theme = mutableTheme();
    label.setFont (monoFont (theme.fontM, true));
    label.setColour (juce::Label::textColourId, theme.textMuted);
}

// A caption over a rotary knob with an editable value box, bound to a parameter;
// the knob is named for assistive technology by its caption.
class LabeledKnob : public juce::Component
{
public:
    static constexpr int captionHeight = 16;

    LabeledKnob (juce::AudioProcessorValueTreeState& state, const juce::String& paramId, const juce::String& caption)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 16);
        addAndMakeVisible (slider);

        slider.setTitle (caption.substring (0, 1) + caption.substring (1).toLowerCase());

        label.setText (caption, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        styleCaption (label);
        addAndMakeVisible (label);

        // A knob for an ID the state does not hold stays unbound.
        if (state.getParameter (paramId) != nullptr)
            attachment =
                std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, paramId, slider);
    }

    ~LabeledKnob() override = default;

    void lookAndFeelChanged() override { styleCaption (label); }

    void resized() override
    {
        const auto c = std::min (getHeight(), captionHeight);
        label.setBounds (0, 0, getWidth(), c);
        slider.setBounds (0, c, getWidth(), getHeight() - c);
    }

    KnobSlider slider;
    juce::Label label;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledKnob)
};
} // namespace peln::ui
