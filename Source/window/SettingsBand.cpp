/*
 * Builds one control for each declared setting and carries values both ways between the controls
 * and the instance. show() hands the instance's settings to the controls without notifying. An
 * edit by the user fires onChange, and change() then takes the instance's current settings, lets
 * each control write its value and stores the result. gesture() brackets a drag so that the
 * history records it as one step. Controls and callbacks refer to the entries of the settings
 * table, which therefore has to outlive them.
 */
#include "window/SettingsBand.h"

#include "ui/LabeledKnob.h"
#include "window/ParameterControls.h"

SettingControl::SettingControl (const Settings::Spec& setting)
    : spec (setting)
{
    label.setText (spec.caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    peln::ui::styleCaption (label);
    addAndMakeVisible (label);
}

void SettingControl::resized()
{
    auto area = getLocalBounds();
    // A control 200 pixels wide leaves 148 for the control itself in the band and 108 in the
    // panels.
    const auto captionWidth = spec.place == Settings::Place::band ? 52 : 92;
    label.setBounds (area.removeFromLeft (std::min (area.getWidth(), captionWidth)));
    control().setBounds (area);
}

namespace
{
// Named for assistive technology as the setting is, with what it does.
void describe (juce::Component& control, const Settings::Spec& spec)
{
    const juce::String what (spec.what);
    // Raises the first letter alone, so "sweep time" becomes "Sweep time".
    control.setTitle (what.substring (0, 1).toUpperCase() + what.substring (1));
    control.setDescription (spec.help);
    // Component has no settable tooltip of its own, so the cast reaches it in the combo box and
    // the slider alike.
    if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&control))
        tip->setTooltip (control.getTitle() + ": " + spec.help + ".");
}
} // namespace

SettingChoice::SettingChoice (const Settings::Spec& setting)
    : SettingControl (setting)
{
    describe (combo, spec);

    // Items are added in option order with IDs from 1, so an item's index is also its option's
    // index. show() and apply() rely on that.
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
    // A value that matches no option shows as the first one.
    const auto index = found != spec.options.end() ? static_cast<int> (found - spec.options.begin()) : 0;
    combo.setSelectedItemIndex (index, juce::dontSendNotification);
}

void SettingChoice::apply (Settings::Values& values) const
{
    const auto index = combo.getSelectedItemIndex();
    // With nothing selected the index is -1 and the settings are left as they came in.
    if (index >= 0 && static_cast<size_t> (index) < spec.options.size())
        spec.set (values, spec.options[static_cast<size_t> (index)].value);
}

juce::String SettingSlider::getTooltip()
{
    // Asked each time the tooltip is wanted, so the addition can follow a state that changes after
    // construction.
    const auto more = moreTip != nullptr ? moreTip() : juce::String();
    return juce::Slider::getTooltip() + (more.isNotEmpty() ? " " + more : juce::String());
}

SettingNumber::SettingNumber (const Settings::Spec& setting)
    : SettingControl (setting)
{
    describe (slider, spec);

    slider.setSliderStyle (juce::Slider::LinearBar);
    // A setting that switches off runs over its values' indices, the off among them.
    if (spec.range.hasOff)
    {
        // With an off value the slider holds a position, not the value: five values give positions
        // 0 to 4. show(), valueOf() and the double-click default have to convert accordingly.
        slider.setRange (0, spec.numValues() - 1, 1.0);
        slider.setDoubleClickReturnValue (true, spec.indexOf (spec.range.defaultValue));
    }
    else
    {
        slider.setRange (spec.range.minimum, spec.range.maximum, 1.0);
        slider.setDoubleClickReturnValue (true, spec.range.defaultValue);
    }
    slider.setTextBoxIsEditable (false);
    slider.setWantsKeyboardFocus (true);
    slider.setScrollWheelEnabled (true);
    // Three pixels a step, within reach of a drag across the screen for the wide frequency ranges.
    slider.setMouseDragSensitivity (std::clamp ((spec.range.maximum - spec.range.minimum) * 3, 100, 900));
    slider.textFromValueFunction = [this] (double value) { return spec.shown (valueOf (value)); };
    // The text function was set after the range, so the bar's text is formed again through it.
    slider.updateText();

    const auto& theme = peln::ui::mutableTheme();
    slider.setColour (juce::Slider::trackColourId, theme.accent.withAlpha (0.35f));
    slider.setColour (juce::Slider::backgroundColourId, theme.background);
    slider.setColour (juce::Slider::textBoxOutlineColourId, theme.outline);
    slider.setColour (juce::Slider::textBoxTextColourId, theme.text);

    slider.onValueChange = [this]
    {
        if (onChange != nullptr)
            onChange();
    };
    slider.onDragStart = [this]
    {
        if (onGesture != nullptr)
            onGesture (true);
    };
    slider.onDragEnd = [this]
    {
        if (onGesture != nullptr)
            onGesture (false);
    };
    addAndMakeVisible (slider);
}

void SettingNumber::show (const Settings::Values& values)
{
    const auto value = spec.get (values);
    slider.setValue (spec.range.hasOff ? spec.indexOf (value) : value, juce::dontSendNotification);
}

void SettingNumber::apply (Settings::Values& values) const { spec.set (values, valueOf (slider.getValue())); }

// The reverse of what show() does: rounds the slider's double to a whole position and, where the
// setting has an off value, looks the value up by that position.
int SettingNumber::valueOf (double sliderValue) const
{
    const auto position = juce::roundToInt (sliderValue);
    return spec.range.hasOff ? spec.valueAt (position) : position;
}

SettingsBand::SettingsBand (Instance& model)
    : instance (model)
{
    for (const auto& spec : Settings::specs())
    {
        if (spec.isNumeric())
        {
            auto number = std::make_unique<SettingNumber> (spec);
            // A negative target means that no controller can be bound to the setting, so its
            // slider gets no learn menu.
            if (const auto target = ControllerBindings::targetOfSetting (spec); target >= 0)
                offerMidiLearn (
                    number->slider.fillMenu, number->slider.moreTip, instance.getMidiLearn(), target, "setting");
            controls.push_back (std::move (number));
        }
        else
            controls.push_back (std::make_unique<SettingChoice> (spec));

        controls.back()->onChange = [this] { change(); };
        // Capturing spec by reference reaches the table's entry, not the loop variable, so it
        // stays good after the loop.
        controls.back()->onGesture = [this, &spec] (bool starting) { gesture (starting, spec); };
    }
    // The controls have no values from the instance until this first call.
    show();
}

// The pointers here and in the two lists below remain owned by the band and are good only as long
// as it lives. They keep the table's order.
std::vector<SettingControl*> SettingsBand::inBand() const
{
    std::vector<SettingControl*> found;
    for (const auto& control : controls)
        if (control->getSpec().place == Settings::Place::band)
            found.push_back (control.get());
    return found;
}

std::vector<SettingControl*> SettingsBand::inPanel() const
{
    std::vector<SettingControl*> found;
    for (const auto& control : controls)
        if (control->getSpec().place == Settings::Place::panel)
            found.push_back (control.get());
    return found;
}

std::vector<SettingControl*> SettingsBand::inCharacter() const
{
    std::vector<SettingControl*> found;
    for (const auto& control : controls)
        if (control->getSpec().place == Settings::Place::character)
            found.push_back (control.get());
    return found;
}

void SettingsBand::show()
{
    const auto settings = instance.getState().getSettings();
    for (auto& control : controls)
        control->show (settings);
}

void SettingsBand::change()
{
    // Starting from the instance's settings keeps whatever a control does not write, such as a
    // choice with nothing selected.
    auto settings = instance.getState().getSettings();
    for (const auto& control : controls)
        control->apply (settings);

    // Inside a drag the history takes the whole drag as one step when it ends.
    if (openGestures > 0)
        instance.getState().setSettings (settings, juce::sendNotification);
    else
        instance.getHistory().perform ("Change settings",
                                       [&] { instance.getState().setSettings (settings, juce::sendNotification); });
}

void SettingsBand::gesture (bool starting, const Settings::Spec& spec)
{
    if (starting)
    {
        // Counted, not flagged, so that with two overlapping drags change() stays out of perform()
        // until both have ended.
        ++openGestures;
        instance.getHistory().beginGesture();
        return;
    }

    // An end without a start is dropped; it would take the count below zero and close a gesture
    // the history never opened.
    if (openGestures == 0)
        return;

    --openGestures;
    instance.getHistory().endGesture ("Change " + juce::String (spec.what));
}
