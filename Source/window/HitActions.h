#pragma once

#include "PluginProcessor.h"
#include "ui/DialogPanel.h"
#include "ui/LastHitView.h"

// What the last hit's view offers: dragged out of the window it becomes a WAV
// file another program takes; clicked, it offers to export one where the user
// chooses, starting where the last export went.
class HitActions
{
public:
    HitActions (RumoProcessor& processor,
                peln::ui::LastHitView& view,
                juce::LookAndFeel& menuLook,
                peln::ui::OpenDialog openDialog);

    void dragOut();
    void exportHit();

private:
    void showMenu();

    RumoProcessor& processorRef;
    peln::ui::LastHitView& view;
    juce::LookAndFeel& menuLook;
    peln::ui::OpenDialog openDialog;
    std::unique_ptr<juce::FileChooser> exportChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HitActions)
    JUCE_DECLARE_NON_COPYABLE (HitActions)
};
