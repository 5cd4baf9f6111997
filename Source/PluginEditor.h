#pragma once

#include "PluginProcessor.h"
#include "ui/DialogPanel.h"
#include "ui/FocusRing.h"
#include "ui/LastHitView.h"
#include "ui/MeterComponent.h"
#include "ui/PelnLookAndFeel.h"
#include "ui/ScaledWindow.h"
#include "ui/Tooltips.h"
#include "window/CharacterPanel.h"
#include "window/ComputerKeys.h"
#include "window/DialogHost.h"
#include "window/HitActions.h"
#include "window/ParameterControls.h"
#include "window/PresetBar.h"
#include "window/ScaleButton.h"
#include "window/SettingsBand.h"
#include "window/SoundPanel.h"
#include "window/TuningRow.h"
#include "window/XEventQueueWake.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The plug-in's window: header with the preset chooser and the output meter,
// a knob per parameter, and the on-screen keyboard. Below the chooser sit the
// preset arrows and the window's scale; between the knobs and the keyboard, the
// last hit's waveform and the instance's settings.
//
// The window scales by giving every child the same transform: the children keep
// their bounds in the 720 x 400 layout, and the host's own display scale, which
// the framework applies to the editor itself, still comes on top.
class RumoEditor : public juce::AudioProcessorEditor, public peln::ui::ScaledWindow, private juce::Timer
{
public:
    struct Cell
    {
        juce::String paramId;
        juce::String caption;
        bool isCombo = false;
    };

    static constexpr int cellWidth = 86;
    static constexpr int cellHeight = 90;
    static constexpr int repaintMs = 66;
    static constexpr int unscaledWidth = 720;
    static constexpr int unscaledHeight = 400;
    static constexpr int minimumLastHitHeight = 48;
    static constexpr int tooltipDelayMs = 600;
    static constexpr int keyboardScrollButtonWidth = 7;

    explicit RumoEditor (RumoProcessor& p);
    ~RumoEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;

    // The part of the editor that only changes with its size: background,
    // glow and header texts. paint() draws it from a cached image.
    void paintBackground (juce::Graphics& g) const;

    // The editor's bounds in the pixels of the unscaled window, where the children live.
    juce::Rectangle<int> layoutBounds() const;

    // The preset bar's actions and the computer keys, which are not components a
    // test can find by their titles.
    PresetBar& getPresetBar() noexcept { return presetBar; }
    ComputerKeys& getComputerKeys() noexcept { return *computerKeys; }

    // The window's scale in percent, one of UserSettings::windowScales; the size
    // follows, and the choice is kept for new windows. A scale the screen cannot
    // hold gives the largest one it can.
    int getWindowScale() const noexcept override { return windowScale; }
    void setWindowScale (int percent);

    // Whether the window at this scale, with whatever the window around the editor
    // adds (a title bar, a frame, a notice), fits the usable area of the screen it
    // is on; always while the editor is on no screen.
    bool scaleFits (int percent) const;

    // One tick of the editor's timer.
    void tick();

    // The sound panel, in the band in place of the last hit, or shut.
    bool isSoundPanelOpen() const noexcept { return soundButton.getToggleState(); }
    void setSoundPanelOpen (bool open);

    // The character panel, in the same place; opening either shuts the other.
    bool isCharacterPanelOpen() const noexcept { return characterButton.getToggleState(); }
    void setCharacterPanelOpen (bool open);

    const SettingsBand& getSettingsBand() const noexcept { return settingsBand; }

    // The last hit as a WAV written where the user chooses, and as its drag and export write it.
    void exportHit() { hitActions.exportHit(); }
    HitExport lastHitAsFile() const { return hitActions.lastHitAsFile(); }

private:
    // The window's dialogs, for the parts that ask.
    peln::ui::OpenDialog dialogOpener();

    // Sizes the window at the scale, or the largest below it that the screen
    // holds; remembered for new windows when the user chose it.
    void applyScale (int percent, bool remember);

    // The knob of a cell, set up as the parameter it controls is declared.
    std::unique_ptr<juce::Component> makeControl (const Cell& cell);

    void timerCallback() override { tick(); }

    // The character panel's picture follows the drive's type and amount.
    void showDriveCurve();

    std::vector<Cell> cells;
    std::vector<std::unique_ptr<juce::Component>> controls;
    juce::AudioProcessorValueTreeState& parameters;
    Instance& instance;
    peln::ui::PelnLookAndFeel lnf;
    PresetBar presetBar;
    peln::ui::MeterComponent meter;
    juce::MidiKeyboardComponent keyboard;
    SettingsBand settingsBand;
    juce::TextButton soundButton{ "SOUND" };
    TuningRow tuningRow{ instance, dialogOpener() };
    SoundPanel soundPanel{ settingsBand.inPanel(), tuningRow };
    juce::TextButton characterButton{ "CHARACTER" };
    CharacterPanel characterPanel{ settingsBand.inCharacter() };
    ScaleButton scaleButton;
    peln::ui::LastHitView lastHitView;
    HitActions hitActions;
    peln::ui::FocusRing focusRing{ *this };
    std::unique_ptr<ComputerKeys> computerKeys;
    std::unique_ptr<Tooltips> tooltipWindow;

    int windowScale;
    bool fittedToScreen = false; // a scale kept from a larger screen is brought down once, when first shown
    // The outline is drawn over a dialog too, around its focused field or button.
    DialogHost dialogs{ *this,
                        [this]
                        {
                            focusRing.toFront (false);
                            resized();
                        } };

    juce::Image backgroundCache;
    int backgroundScale = 0;

    XEventQueueWake xEventQueueWake{ *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RumoEditor)
};
