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
// while nothing plays is found.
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
    void focusGained (FocusChangeType cause) override;

private:
    void buttonClicked (juce::Button* options) override;
    static void menuItemChosen (int item, StandaloneWindow* window);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void showNoticeIfNothingPlays();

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
