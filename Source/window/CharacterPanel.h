#pragma once

#include "dsp/DriveCurves.h"
#include "window/SettingsBand.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the drive does to a sample: the type's compensated curve at the drive's
// amount, input across, output up, drawn again only when either changes.
class TransferCurve final : public juce::Component
{
public:
    TransferCurve();

    void show (DriveType type, float drive);
    void paint (juce::Graphics& g) override;

private:
    DriveType shownType = DriveType::biasedTanh;
    float shownDrive = -1.0f;
};

// The output's character, a grid of the controls the settings band keeps for
// it (the drive type, the oversampling, the clean sub, the equaliser, the
// ceiling) beside the drive's transfer curve. It opens where the sound panel
// does, from the CHARACTER button in the settings row; Escape closes it.
class CharacterPanel final : public juce::Component
{
public:
    static constexpr int columns = 3;
    static constexpr int rowHeight = 20;
    static constexpr int gap = 4;
    static constexpr int padding = 4;
    static constexpr int curveWidth = 96;

    explicit CharacterPanel (const std::vector<SettingControl*>& controls);

    int preferredHeight() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    TransferCurve curve;
    std::function<void()> onClose;

private:
    std::vector<SettingControl*> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CharacterPanel)
};
