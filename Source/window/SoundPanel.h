#pragma once

#include "window/SettingsBand.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The sound designer's settings, a grid of the controls the settings band keeps
// for the panel and a full-width last row (the scale), shown in the band between the knobs and the settings in place
// of the last hit (or over the knobs, where the window is too narrow for that).
// The SOUND button in the settings row opens and closes it; Escape closes it.
class SoundPanel final : public juce::Component
{
public:
    static constexpr int columns = 3;
    static constexpr int rowHeight = 20;
    static constexpr int gap = 4;
    static constexpr int padding = 4;

    SoundPanel (const std::vector<SettingControl*>& controls, juce::Component& lastRow);

    // The height the grid needs.
    int preferredHeight() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    std::function<void()> onClose;

private:
    std::vector<SettingControl*> controls;
    juce::Component& lastRow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundPanel)
};
