/*
 * Shows the window's scale on a button, offers the others in a menu and works out whether a scale
 * fits the screen. A choice is only passed to onChoose; the owner applies it and reports the scale
 * back through show().
 */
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
        // The scale in use stays offered whatever the callback says, and without a callback all
        // are.
        const auto offered = percent == shown || offers == nullptr || offers (percent);
        // The percentage doubles as the item ID. A dismissed menu answers 0, which the callback
        // below ignores.
        menu.addItem (percent,
                      juce::String (percent) + " %" + (offered ? "" : " (larger than the screen)"),
                      offered,
                      percent == shown);
    }

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [safeThis = juce::Component::SafePointer<ScaleButton> (this)] (int chosen)
                        {
                            // The menu is asynchronous, so the button may be gone when the answer
                            // comes.
                            if (safeThis != nullptr && chosen > 0 && safeThis->onChoose != nullptr)
                                safeThis->onChoose (chosen);
                        });
}

bool fitsOnScreen (const juce::Component& editor, juce::Rectangle<int> unscaledSize, int shownPercent, int percent)
{
    const auto* top = editor.getTopLevelComponent();
    if (! editor.isShowing() || top == nullptr || top->getPeer() == nullptr)
        return true;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (top->getScreenBounds());
    if (display == nullptr)
        return true;

    // The host's own display scale comes on top of the window's.
    const auto onScreen = editor.getScreenBounds();
    const auto hostScale = static_cast<double> (onScreen.getWidth()) / std::max (1, editor.getWidth());
    // What the window around adds inside itself (the Standalone's title bar and notice)
    // scales with the editor; the window manager's frame does not.
    const auto aroundAtScale = [&] (int around)
    { return juce::roundToInt (around * percent / static_cast<double> (shownPercent)); };
    // Surroundings of 40 pixels at a shown 100 % count as 80 at 200 %.
    auto aroundX = aroundAtScale (top->getScreenBounds().getWidth() - onScreen.getWidth());
    auto aroundY = aroundAtScale (top->getScreenBounds().getHeight() - onScreen.getHeight());
    if (const auto frame = top->getPeer()->getFrameSizeIfPresent())
    {
        aroundX += (*frame).getLeftAndRight();
        aroundY += (*frame).getTopAndBottom();
    }

    // 800 unscaled pixels at 150 % make 1200, and a host scale of 1.25 makes that 1500 before the
    // surroundings are added.
    const auto width = juce::roundToInt (unscaledSize.getWidth() * percent / 100 * hostScale) + aroundX;
    const auto height = juce::roundToInt (unscaledSize.getHeight() * percent / 100 * hostScale) + aroundY;
    return width <= display->userArea.getWidth() && height <= display->userArea.getHeight();
}
