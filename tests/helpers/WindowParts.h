#pragma once

#include "state/Params.h"
#include "ui/DialogPanel.h"
#include "ui/LabeledKnob.h"
#include "ui/LastHitView.h"
#include "ui/MeterComponent.h"
#include "window/SettingsBand.h"
#include "window/TuningRow.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <stdexcept>

// The window's parts as a user and assistive technology find them: by their
// titles, whatever their place in the window.
namespace testing_helpers
{
template <typename Part>
Part* findPart (juce::Component& root, const juce::String& title)
{
    for (auto* child : root.getChildren())
    {
        if (auto* part = dynamic_cast<Part*> (child); part != nullptr && child->getTitle() == title)
            return part;
        if (auto* inside = findPart<Part> (*child, title))
            return inside;
    }
    return nullptr;
}

template <typename Part>
Part& part (juce::Component& root, const juce::String& title)
{
    if (auto* found = findPart<Part> (root, title))
        return *found;
    throw std::runtime_error ("the window has no part titled \"" + title.toStdString() + "\"");
}

inline juce::ComboBox& presetBoxOf (juce::Component& window) { return part<juce::ComboBox> (window, "Preset"); }
inline juce::Button& previousButtonOf (juce::Component& window)
{
    return part<juce::Button> (window, "Previous preset");
}
inline juce::Button& nextButtonOf (juce::Component& window) { return part<juce::Button> (window, "Next preset"); }
inline juce::Button& scaleButtonOf (juce::Component& window) { return part<juce::Button> (window, "Window size"); }
inline peln::ui::MeterComponent& meterOf (juce::Component& window)
{
    return part<peln::ui::MeterComponent> (window, "Output level");
}
inline juce::MidiKeyboardComponent& keyboardOf (juce::Component& window)
{
    return part<juce::MidiKeyboardComponent> (window, "Keyboard");
}
inline peln::ui::LastHitView& lastHitOf (juce::Component& window)
{
    return part<peln::ui::LastHitView> (window, "Last hit");
}

// A knob by its parameter's ID: the knob whose slider is titled with the parameter's name.
inline peln::ui::LabeledKnob& knobOf (juce::Component& window, const char* paramId)
{
    auto& slider = part<juce::Slider> (window, Params::find (paramId)->name);
    return dynamic_cast<peln::ui::LabeledKnob&> (*slider.getParentComponent());
}

// A setting's chooser by what it sets: "Voice mode", "Bend range".
inline SettingChoice& choiceOf (juce::Component& window, const juce::String& title)
{
    return dynamic_cast<SettingChoice&> (*part<juce::ComboBox> (window, title).getParentComponent());
}

// A numeric setting's bar by what it sets: "Tune", "Sweep time".
inline SettingNumber& numberOf (juce::Component& window, const juce::String& title)
{
    return dynamic_cast<SettingNumber&> (*part<juce::Slider> (window, title).getParentComponent());
}

inline juce::Button& soundButtonOf (juce::Component& window) { return part<juce::Button> (window, "Sound panel"); }
inline juce::Button& characterButtonOf (juce::Component& window)
{
    return part<juce::Button> (window, "Character panel");
}
inline juce::Component& soundPanelOf (juce::Component& window) { return part<juce::Component> (window, "Sound"); }
inline TuningRow& tuningRowOf (juce::Component& window) { return part<TuningRow> (window, "Scale"); }

// The dialog open in the window, if any.
inline peln::ui::DialogPanel* dialogOf (juce::Component& window)
{
    for (auto* child : window.getChildren())
        if (auto* dialog = dynamic_cast<peln::ui::DialogPanel*> (child); dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}
} // namespace testing_helpers
