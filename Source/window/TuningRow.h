#pragma once

#include "instance/Instance.h"
#include "ui/DialogPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The scale the keys follow, as the sound panel's last row: its name (or equal
// temperament), a button that loads a Scala scale (a .scl file, with a .kbm
// keyboard mapping chosen beside it when wanted) and one that goes back to equal
// temperament. A loaded mapping is named beside the scale. The file chooser opens
// in the folder the last one found its files in. Each change is one step of the
// undo history; a file that does not map says why in a dialog and changes nothing.
class TuningRow final : public juce::Component
{
public:
    TuningRow (Instance& instance, peln::ui::OpenDialog openDialog);

    // Follows what the instance holds.
    void show();

    // Loads the scale (and the mapping, when it is not juce::File()) as one step.
    juce::Result load (const juce::File& scale, const juce::File& mapping);

    // What the chooser's files do: a scale, with a mapping when one is among them.
    void filesChosen (const juce::Array<juce::File>& files);

    void resized() override;

    juce::Label caption, scaleName, mappingName;
    juce::TextButton loadButton, equalButton;

private:
    void choose();
    void useTuning (const Microtuning& tuning, const juce::String& stepName);

    Instance& instance;
    peln::ui::OpenDialog openDialog;
    std::unique_ptr<juce::FileChooser> chooser;
    Microtuning shown;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TuningRow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TuningRow)
};
