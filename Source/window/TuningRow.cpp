#include "window/TuningRow.h"

#include "ui/LabeledKnob.h"
#include "ui/Theme.h"

namespace
{
const juce::String equalTemperament ("Equal temperament");
}

TuningRow::TuningRow (RumoProcessor& processor, peln::ui::OpenDialog opener)
    : processorRef (processor)
    , openDialog (std::move (opener))
{
    setTitle ("Scale");
    caption.setText ("SCALE", juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centredLeft);
    peln::ui::styleCaption (caption);

    scaleName.setJustificationType (juce::Justification::centredLeft);
    scaleName.setTitle ("Scale in use");

    loadButton.setButtonText ("Load Scala" + juce::String::charToString (0x2026));
    loadButton.setTitle ("Load a Scala scale");
    loadButton.setTooltip ("Load a Scala scale (.scl), with a keyboard mapping (.kbm) chosen beside it when wanted: "
                           "every key plays the scale's pitch. The scale is saved with the session.");
    loadButton.onClick = [this] { choose(); };

    equalButton.setButtonText ("12-TET");
    equalButton.setTitle ("Equal temperament");
    equalButton.setTooltip ("Back to equal temperament, A4 = 440 Hz.");
    equalButton.onClick = [this] { set ({}, "Equal temperament"); };

    for (auto* child : std::initializer_list<juce::Component*>{ &caption, &scaleName, &loadButton, &equalButton })
        addAndMakeVisible (*child);
    show();
}

void TuningRow::show()
{
    const auto tuning = processorRef.getMicrotuning();
    if (tuning == shown && scaleName.getText().isNotEmpty())
        return;

    shown = tuning;
    const auto name =
        tuning.isSet() ? (tuning.name.isNotEmpty() ? tuning.name : juce::String ("Scala scale")) : equalTemperament;
    scaleName.setText (name, juce::dontSendNotification);
    scaleName.setTooltip (tuning.isSet() ? tuning.scale.upToFirstOccurrenceOf ("\n", false, false).trim()
                                         : juce::String());
    equalButton.setEnabled (tuning.isSet());
}

juce::Result TuningRow::load (const juce::File& scale, const juce::File& mapping)
{
    Microtuning tuning;
    const auto result = Microtuning::fromFiles (scale, mapping, tuning);

    if (result.failed())
        openDialog ("Load Scala", result.getErrorMessage(), { "OK" }, std::nullopt, nullptr);
    else
        set (tuning, "Load scale");

    return result;
}

void TuningRow::set (const Microtuning& tuning, const juce::String& stepName)
{
    processorRef.getHistory().perform (
        stepName, [this, tuning] { processorRef.setMicrotuning (tuning, juce::sendNotification); });
    show();
}

void TuningRow::choose()
{
    chooser = std::make_unique<juce::FileChooser> (
        "Load a Scala scale, and a keyboard mapping with it when wanted", juce::File(), "*.scl;*.kbm");

    const auto chooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::canSelectMultipleItems;
    chooser->launchAsync (
        chooserFlags,
        [weakThis = juce::WeakReference<TuningRow> (this)] (const juce::FileChooser& chosen)
        {
            if (weakThis == nullptr || chosen.getResults().isEmpty())
                return;

            juce::File scale, mapping;
            for (const auto& file : chosen.getResults())
                (file.hasFileExtension ("kbm") ? mapping : scale) = file;

            if (scale == juce::File())
            {
                weakThis->openDialog (
                    "Load Scala", "Choose a scale (.scl) with the keyboard mapping.", { "OK" }, std::nullopt, nullptr);
                return;
            }

            weakThis->load (scale, mapping);
        });
}

void TuningRow::resized()
{
    auto area = getLocalBounds();
    caption.setBounds (area.removeFromLeft (92));
    equalButton.setBounds (area.removeFromRight (64));
    area.removeFromRight (6);
    loadButton.setBounds (area.removeFromRight (120));
    area.removeFromRight (6);
    scaleName.setBounds (area);
}
