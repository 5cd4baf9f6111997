#include "window/ScaleButton.h"

#include "userfiles/UserSettings.h"

ScaleButton::ScaleButton()
{
    setTooltip ("Window size");
    onClick = [this] { showMenu(); };
}

void ScaleButton::show (int percent)
{
    shown = percent;
    setButtonText (juce::String (percent) + " %");
}

void ScaleButton::showMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel()); // the kit's, as the choosers' lists have
    for (const auto percent : UserSettings::windowScales)
    {
        const auto offered = percent == shown || offers == nullptr || offers (percent);
        menu.addItem (percent,
                      juce::String (percent) + " %" + (offered ? "" : " (larger than the screen)"),
                      offered,
                      percent == shown);
    }

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safeThis = juce::Component::SafePointer<ScaleButton> (this)] (int chosen)
                        {
                            if (safeThis != nullptr && chosen > 0 && safeThis->onChoose != nullptr)
                                safeThis->onChoose (chosen);
                        });
}
