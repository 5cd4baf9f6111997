#pragma once

#include "standalone/AudioOutputNotice.h"
#include "standalone/FrameworkStandalone.h"
#include "standalone/JackServerWatch.h"
#include "ui/FocusRing.h"

#include <optional>

// The framework's Standalone window, with a notice between its title bar and the
// instrument while no audio output is open. The window grows by the notice's
// height rather than covering any of the instrument. The keys reach the
// instrument from the moment the window opens, and the Options menu opens under
// its button however it was pressed. A JACK server that starts or comes back
// while nothing plays is found. The title bar and the notice scale with the
// instrument's window, and Tab goes from the title bar's button straight to the
// instrument's first control.
class StandaloneWindow : public juce::StandaloneFilterWindow, private juce::ChangeListener
{
public:
    // The settings keep the window's place, the audio and MIDI setup and the last
    // sound; they must outlive the window.
    StandaloneWindow (const juce::String& title, juce::PropertySet& settings);
    ~StandaloneWindow() override;

    const AudioOutputNotice& getAudioOutputNotice() const noexcept { return notice; }

    // Options > Reset to default state: the values, settings and chooser a new
    // instance has, as one step of the window's undo history; the scale stays.
    void resetToDefaults();

#if JUCE_MAJOR_VERSION >= 8
    juce::BorderSize<int> getContentComponentBorder() const override;
#else
    juce::BorderSize<int> getContentComponentBorder() override;
#endif
    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void focusGained (FocusChangeType cause) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // The instrument's window scale in percent, which the title bar and the notice follow.
    int getWindowScale() const;

    // The title bar's height at 100 %, the framework's own.
    static constexpr int unscaledTitleBarHeight = 26;

private:
    void buttonClicked (juce::Button* options) override;
    static void menuItemChosen (int item, StandaloneWindow* window);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void showNoticeIfNothingPlays();

    // Sizes the title bar for the instrument's scale, and the window around the
    // content as it is; false when it already was.
    bool followWindowScale();
    int scaled (int height) const;
    bool settingTitleBar = false;                // its layout waits for the window's new size
    int titleBarHeight = unscaledTitleBarHeight; // as set, whether the framework draws it or the desktop does
    juce::Component* optionsButton = nullptr;

    // A window grown past the screen's edge (a larger scale, the notice) moves
    // back onto it, title bar first; it returns to where it was once it fits there.
    void keepOnScreen();
    std::optional<juce::Point<int>> placeBeforeMoving;

    AudioOutputNotice notice;
    JackServerWatch jackWatch;

    // The title bar's Options button shows the focus as the instrument's controls do.
    peln::ui::FocusRing focusRing{ *this,
                                   [this] (const juce::Component& focused)
                                   {
                                       auto* content = getContentComponent();
                                       return content != nullptr &&
                                              (content == &focused || content->isParentOf (&focused));
                                   } };
};
