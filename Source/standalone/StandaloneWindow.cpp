#include "standalone/StandaloneWindow.h"

#include "PluginProcessor.h"
#include "standalone/AudioOutputs.h"

namespace
{
// What a new instance starts with: its values, settings and chooser, the scale
// kept. A scale is the tuning of the music the sound plays in, loaded for it and
// kept by every preset chosen since; starting the sound over is no reason to
// play out of tune with the rest of the track. Equal temperament is one click away.
EditHistory::Snapshot defaultsKeepingTheScale (const RumoProcessor& processor)
{
    auto snapshot = processor.snapshot();
    const auto& params = processor.getParameters();
    for (int i = 0; i < std::min (params.size(), static_cast<int> (snapshot.values.size())); ++i)
        snapshot.values[static_cast<size_t> (i)] = params[i]->getDefaultValue();
    snapshot.settings = {};
    snapshot.selection = {};
    return snapshot;
}
} // namespace

StandaloneWindow::StandaloneWindow (const juce::String& title, juce::PropertySet& settings)
    : juce::StandaloneFilterWindow (
          title,
          juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
          &settings,
          false)
    , notice ([this] { pluginHolder->showAudioSettingsDialog(); },
              [this]
              {
                  if (notice.getSituation() == AudioOutputNotice::Situation::jackServerFound)
                      AudioOutputs::playThroughJack (getDeviceManager());
                  else
                      AudioOutputs::openFirstOutputs (getDeviceManager());
              })
    , jackWatch (getDeviceManager())
{
    const auto savedSetup = settings.getXmlValue ("audioSetup");
    AudioOutputs::preferJack (getDeviceManager(), savedSetup.get());

    Component::addChildComponent (notice);
    Component::addAndMakeVisible (focusRing);
    getDeviceManager().addChangeListener (this);
    showNoticeIfNothingPlays();
}

StandaloneWindow::~StandaloneWindow() { getDeviceManager().removeChangeListener (this); }

#if JUCE_MAJOR_VERSION >= 8
juce::BorderSize<int> StandaloneWindow::getContentComponentBorder() const
#else
juce::BorderSize<int> StandaloneWindow::getContentComponentBorder()
#endif
{
    auto border = juce::StandaloneFilterWindow::getContentComponentBorder();
    if (notice.isVisible())
        border.setTop (border.getTop() + AudioOutputNotice::height);
    return border;
}

void StandaloneWindow::resized()
{
    juce::StandaloneFilterWindow::resized();
    keepOnScreen();
    focusRing.setBounds (getLocalBounds());
    focusRing.toFront (false);
    notice.setBounds (juce::StandaloneFilterWindow::getContentComponentBorder()
                          .subtractedFrom (getLocalBounds())
                          .removeFromTop (AudioOutputNotice::height));
}

void StandaloneWindow::keepOnScreen()
{
    auto* peer = getPeer();
    const auto* display =
        peer != nullptr ? juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()) : nullptr;
    if (display == nullptr)
        return;

    // Where the window's own bounds may go: the usable area less the window manager's frame.
    auto area = display->userArea;
    if (const auto frame = peer->getFrameSizeIfPresent())
        area = (*frame).subtractedFrom (area);

    const auto bounds = getScreenBounds();
    if (placeBeforeMoving && area.contains (bounds.withPosition (*placeBeforeMoving)))
    {
        setTopLeftPosition (*std::exchange (placeBeforeMoving, std::nullopt));
        return;
    }

    const auto onScreen = juce::Point<int> (
        juce::jlimit (area.getX(), std::max (area.getX(), area.getRight() - bounds.getWidth()), bounds.getX()),
        juce::jlimit (area.getY(), std::max (area.getY(), area.getBottom() - bounds.getHeight()), bounds.getY()));
    if (onScreen == bounds.getPosition())
        return;

    if (! placeBeforeMoving)
        placeBeforeMoving = bounds.getPosition();
    setTopLeftPosition (onScreen);
}

void StandaloneWindow::focusGained (FocusChangeType)
{
    // An opened or activated window takes the focus itself, where Tab leads
    // nowhere: it goes on to the instrument, whose first Tab reaches its chooser.
    if (auto* processor = getAudioProcessor())
        if (auto* editor = processor->getActiveEditor(); editor != nullptr && editor->isShowing())
            editor->grabKeyboardFocus();
}

void StandaloneWindow::buttonClicked (juce::Button* options)
{
    // The framework's menu, placed under its button rather than at the mouse
    // pointer, which is anywhere when the button was pressed from the keys.
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (2, TRANS ("Save current state..."));
    menu.addItem (3, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (4, TRANS ("Reset to default state"));

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (options),
                        juce::ModalCallbackFunction::forComponent (menuItemChosen, this));
}

void StandaloneWindow::menuItemChosen (int item, StandaloneWindow* window)
{
    if (window == nullptr || item == 0)
        return;

    if (item == 4)
        window->resetToDefaults();
    else
        window->handleMenuResult (item);
}

void StandaloneWindow::resetToDefaults()
{
    // The framework's reset makes a new instance, which takes the undo history with it.
    auto* processor = dynamic_cast<RumoProcessor*> (getAudioProcessor());
    if (processor == nullptr)
    {
        resetToDefaultState();
        return;
    }

    const auto defaults = defaultsKeepingTheScale (*processor);
    processor->getHistory().perform ("Reset to default state", [&] { processor->restore (defaults); });
}

void StandaloneWindow::changeListenerCallback (juce::ChangeBroadcaster*) { showNoticeIfNothingPlays(); }

void StandaloneWindow::showNoticeIfNothingPlays()
{
    const auto show = ! AudioOutputs::areOpen (getDeviceManager());
    if (show)
    {
        notice.show (AudioOutputs::whyNothingPlays (getDeviceManager()));
    }
    if (show == notice.isVisible())
        return;

    notice.setVisible (show);

    // The window takes the notice's height on or off around the same content.
    if (auto* content = getContentComponent())
        setContentComponentSize (content->getWidth(), content->getHeight());
    resized();
}
