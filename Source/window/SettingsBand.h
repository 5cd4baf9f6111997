#pragma once

#include "PluginProcessor.h"
#include "state/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// A caption beside a combo box, for one of the instance's settings (not a host
// parameter): its caption and choices come from the setting's declaration. The
// owner reacts to onChange.
class SettingChoice : public juce::Component
{
public:
    explicit SettingChoice (const Settings::Spec& setting);
    ~SettingChoice() override = default;

    void resized() override;

    // Shows the setting's value in the settings, without calling onChange.
    void show (const Settings::Values& values);

    // Puts the chosen value into the settings.
    void apply (Settings::Values& values) const;

    std::function<void()> onChange;

    juce::Label label;
    juce::ComboBox combo;

private:
    const Settings::Spec& spec;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingChoice)
};

// The instance's settings, a chooser each in the order of their table, bound to
// the processor: a choice goes through the edit history, and show() follows what
// the processor holds.
class SettingsBand
{
public:
    explicit SettingsBand (RumoProcessor& processor);

    const std::vector<std::unique_ptr<SettingChoice>>& getChoices() const noexcept { return choices; }

    void show();

private:
    void change();

    std::vector<std::unique_ptr<SettingChoice>> choices;
    RumoProcessor& processorRef;
};
