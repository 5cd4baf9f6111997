#pragma once

#include "PluginProcessor.h"
#include "ui/MeterComponent.h"
#include "ui/PelnLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>

// A caption over a combo box, bound to a choice parameter.
class LabeledCombo : public juce::Component
{
public:
    LabeledCombo (juce::AudioProcessorValueTreeState& state, const juce::String& paramId, const juce::String& caption);
    ~LabeledCombo() override = default;

    void resized() override;

    juce::Label label;
    juce::ComboBox combo;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledCombo)
};

// A caption beside a combo box, for a setting of the instance that is not a
// host parameter. The owner fills in the choices and reacts to onChange.
class SettingChoice : public juce::Component
{
public:
    SettingChoice (const juce::String& caption, const juce::StringArray& choices);
    ~SettingChoice() override = default;

    void resized() override;

    // Selects a choice without calling onChange.
    void setSelectedIndex (int index) { combo.setSelectedItemIndex (index, juce::dontSendNotification); }

    std::function<void (int index)> onChange;

    juce::Label label;
    juce::ComboBox combo;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingChoice)
};

// The plug-in's window: header with the preset chooser and the output meter,
// a knob per parameter, and the on-screen keyboard.
class RumoEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    struct Cell
    {
        juce::String paramId;
        juce::String caption;
        bool isCombo = false;
    };

    static constexpr int cellWidth = 86;
    static constexpr int cellHeight = 90;
    static constexpr int repaintMs = 66;

    explicit RumoEditor (RumoProcessor& p);
    ~RumoEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The part of the editor that only changes with its size: background,
    // glow and header texts. paint() draws it from a cached image.
    void paintBackground (juce::Graphics& g) const;

    const std::vector<std::unique_ptr<juce::Component>>& getControls() const noexcept { return controls; }
    juce::ComboBox& getPresetBox() noexcept { return presetBox; }
    peln::ui::MeterComponent& getMeter() noexcept { return meter; }
    juce::MidiKeyboardComponent& getKeyboard() noexcept { return keyboard; }
    SettingChoice& getVoiceModeChoice() noexcept { return voiceModeChoice; }
    SettingChoice& getBendRangeChoice() noexcept { return bendRangeChoice; }

    // One tick of the editor's timer.
    void tick();

private:
    void showSettings();
    void changeSettings();

    void timerCallback() override { tick(); }

    std::vector<Cell> cells;
    std::vector<std::unique_ptr<juce::Component>> controls;
    RumoProcessor& processorRef;
    peln::ui::PelnLookAndFeel lnf;
    juce::ComboBox presetBox;
    peln::ui::MeterComponent meter;
    juce::MidiKeyboardComponent keyboard;
    SettingChoice voiceModeChoice;
    SettingChoice bendRangeChoice;

    juce::Image backgroundCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RumoEditor)
};
