#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace peln::ui
{
// A slider whose right click opens a menu of what fillMenu adds, at the slider,
// instead of moving its value; without fillMenu a right click is the slider's own.
// The press that opened the menu drags nothing.
class MenuSlider : public juce::Slider
{
public:
    std::function<void (juce::PopupMenu&)> fillMenu;

    void mouseDown (const juce::MouseEvent& event) override
    {
        menuPress = event.mods.isPopupMenu() && fillMenu != nullptr;
        if (! menuPress)
        {
            juce::Slider::mouseDown (event);
            return;
        }

        juce::PopupMenu menu;
        fillMenu (menu);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        if (! menuPress)
            juce::Slider::mouseDrag (event);
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        if (! std::exchange (menuPress, false))
            juce::Slider::mouseUp (event);
    }

private:
    bool menuPress = false;
};
} // namespace peln::ui
