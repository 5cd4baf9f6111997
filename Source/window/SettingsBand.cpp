#include "window/SettingsBand.h"

#include "ui/LabeledKnob.h"

SettingChoice::SettingChoice (const Settings::Spec& setting)
    : spec (setting)
{
    label.setText (spec.caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    peln::ui::styleCaption (label);
    addAndMakeVisible (label);

    // Named for assistive technology as the setting is, with what it does.
    const juce::String what (spec.what);
    combo.setTitle (what.substring (0, 1).toUpperCase() + what.substring (1));
    combo.setDescription (spec.help);
    combo.setTooltip (combo.getTitle() + ": " + spec.help + ".");

    for (const auto& option : spec.options)
        combo.addItem (juce::String::fromUTF8 (option.shown), combo.getNumItems() + 1);

    combo.onChange = [this]
    {
        if (onChange != nullptr && combo.getSelectedItemIndex() >= 0)
            onChange();
    };
    addAndMakeVisible (combo);
}

void SettingChoice::show (const Settings::Values& values)
{
    const auto value = spec.get (values);
    const auto found = std::find_if (
        spec.options.begin(), spec.options.end(), [value] (const Settings::Option& o) { return o.value == value; });
    const auto index = found != spec.options.end() ? static_cast<int> (found - spec.options.begin()) : 0;
    combo.setSelectedItemIndex (index, juce::dontSendNotification);
}

void SettingChoice::apply (Settings::Values& values) const
{
    const auto index = combo.getSelectedItemIndex();
    if (index >= 0 && static_cast<size_t> (index) < spec.options.size())
        spec.set (values, spec.options[static_cast<size_t> (index)].value);
}

void SettingChoice::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromLeft (std::min (area.getWidth(), 52)));
    combo.setBounds (area);
}

SettingsBand::SettingsBand (RumoProcessor& processor)
    : processorRef (processor)
{
    for (const auto& spec : Settings::specs())
    {
        choices.push_back (std::make_unique<SettingChoice> (spec));
        choices.back()->onChange = [this] { change(); };
    }
    show();
}

void SettingsBand::show()
{
    const auto settings = processorRef.getSettings();
    for (auto& choice : choices)
        choice->show (settings);
}

void SettingsBand::change()
{
    auto settings = processorRef.getSettings();
    for (const auto& choice : choices)
        choice->apply (settings);
    processorRef.getHistory().perform ("Change settings",
                                       [&] { processorRef.setSettings (settings, juce::sendNotification); });
}
