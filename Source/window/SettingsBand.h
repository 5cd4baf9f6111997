#pragma once

#include "instance/Instance.h"
#include "state/Settings.h"
#include "ui/MenuSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// A caption beside a control for one of the instance's settings (not a host
// parameter): its caption, choices or range come from the setting's declaration.
// The owner reacts to onChange, and to onGesture around a drag.
class SettingControl : public juce::Component
{
public:
    explicit SettingControl (const Settings::Spec& setting);

    void resized() override;

    // Shows the setting's value in the settings, without calling onChange.
    virtual void show (const Settings::Values& values) = 0;

    // Puts the value the control shows into the settings.
    virtual void apply (Settings::Values& values) const = 0;

    const Settings::Spec& getSpec() const noexcept { return spec; }

    // Gives the keys to the control beside the caption.
    void focusControl() { control().grabKeyboardFocus(); }

    std::function<void()> onChange;
    std::function<void (bool starting)> onGesture;

    juce::Label label;

protected:
    // The control beside the caption.
    virtual juce::Component& control() = 0;

    const Settings::Spec& spec;
};

// A setting with options, in a combo box.
class SettingChoice final : public SettingControl
{
public:
    explicit SettingChoice (const Settings::Spec& setting);

    void show (const Settings::Values& values) override;
    void apply (Settings::Values& values) const override;

    juce::ComboBox combo;

private:
    juce::Component& control() override { return combo; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingChoice)
};

// A setting's bar: a right click opens what fillMenu adds (nothing without it),
// and its tooltip adds what moreTip says.
class SettingSlider final : public peln::ui::MenuSlider
{
public:
    std::function<juce::String()> moreTip;

    juce::String getTooltip() override;
};

// A numeric setting, in a bar that shows its value with its unit: dragged, turned
// with the wheel or stepped with the arrow keys; a double click puts it back to
// its default.
class SettingNumber final : public SettingControl
{
public:
    explicit SettingNumber (const Settings::Spec& setting);

    void show (const Settings::Values& values) override;
    void apply (Settings::Values& values) const override;

    SettingSlider slider;

private:
    juce::Component& control() override { return slider; }

    // The setting's value at a position of the slider.
    int valueOf (double sliderValue) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingNumber)
};

// The instance's settings, a control each in the order of their table, bound to
// the instance: a change goes through the edit history (a drag as one step), and
// show() follows what the instance holds. A numeric setting of the panels
// offers MIDI learn on its right click.
class SettingsBand
{
public:
    explicit SettingsBand (Instance& instance);

    const std::vector<std::unique_ptr<SettingControl>>& getControls() const noexcept { return controls; }

    // Those shown in the band above the keyboard, those in the sound panel, and
    // those in the character panel.
    std::vector<SettingControl*> inBand() const;
    std::vector<SettingControl*> inPanel() const;
    std::vector<SettingControl*> inCharacter() const;

    void show();

private:
    void change();
    void gesture (bool starting, const Settings::Spec& spec);

    std::vector<std::unique_ptr<SettingControl>> controls;
    Instance& instance;
    int openGestures = 0;
};
