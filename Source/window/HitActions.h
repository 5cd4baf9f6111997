#pragma once

#include "instance/Instance.h"
#include "ui/DialogPanel.h"
#include "ui/LastHitView.h"
#include "window/HitExport.h"

// What the last hit's view offers: dragged out of the window it becomes a WAV
// file another program takes; clicked, it offers to export one where the user
// chooses, starting where the last export went. Either way the file is the hit
// as it sounded, named for the sound the chooser showed when it landed.
class HitActions
{
public:
    HitActions (Instance& instance,
                peln::ui::LastHitView& view,
                juce::LookAndFeel& menuLook,
                peln::ui::OpenDialog openDialog,
                std::function<juce::String()> shownSoundName);

    // After the view has taken a new picture: a new hit takes the name shown now.
    void pictureTaken();

    void dragOut();
    void exportHit();

    // The file a drag or an export writes, before it is written.
    HitExport lastHitAsFile() const;

private:
    void showMenu();

    Instance& instance;
    peln::ui::LastHitView& view;
    juce::LookAndFeel& menuLook;
    peln::ui::OpenDialog openDialog;
    std::function<juce::String()> shownSoundName;
    juce::uint32 namedHit = 0;
    juce::String hitSoundName;
    std::unique_ptr<juce::FileChooser> exportChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HitActions)
    JUCE_DECLARE_NON_COPYABLE (HitActions)
};
