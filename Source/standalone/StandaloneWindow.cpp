#include "standalone/StandaloneWindow.h"

#include "PluginProcessor.h"
#include "standalone/AudioOutputs.h"
#include "ui/ScaledWindow.h"

namespace
{
// What a new instance starts with: its values, settings and chooser, the scale
// kept. A scale is the tuning of the music the sound plays in, loaded for it and
// kept by every preset chosen since; starting the sound over is no reason to
// play out of tune with the rest of the track. Equal temperament is one click away.
EditHistory::Snapshot defaultsKeepingTheScale (const RumoProcessor& processor)
{
    auto snapshot = processor.state.snapshot();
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

    // The framework's Options button, the title bar's one text button.
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && optionsButton == nullptr)
            optionsButton = button;

    Component::addChildComponent (notice);
    Component::addAndMakeVisible (focusRing);
    getDeviceManager().addChangeListener (this);
    showNoticeIfNothingPlays();
    followWindowScale();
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
        border.setTop (border.getTop() + scaled (AudioOutputNotice::height));
    return border;
}

int StandaloneWindow::getWindowScale() const
{
    auto* processor = const_cast<StandaloneWindow*> (this)->getAudioProcessor();
    const auto* editor =
        processor != nullptr ? dynamic_cast<peln::ui::ScaledWindow*> (processor->getActiveEditor()) : nullptr;
    return editor != nullptr ? editor->getWindowScale() : 100;
}

int StandaloneWindow::scaled (int height) const { return juce::roundToInt (height * getWindowScale() / 100.0); }

bool StandaloneWindow::followWindowScale()
{
    auto* content = getContentComponent();
    const auto height = scaled (unscaledTitleBarHeight);
    if (content == nullptr || height == titleBarHeight)
        return false;

    // The framework lays the window out anew for its title bar at once, at the size
    // it has: that would squeeze the content, and the instrument in it, by the
    // difference. The layout waits for the size that holds the content as it is.
    const auto contentSize = content->getBounds();
    {
        const juce::ScopedValueSetter<bool> waiting (settingTitleBar, true);
        titleBarHeight = height;
        setTitleBarHeight (height);
    }
    const auto border = getContentComponentBorder();
    const auto bounds = getBounds().withSize (contentSize.getWidth() + border.getLeftAndRight(),
                                              contentSize.getHeight() + border.getTopAndBottom());
    if (bounds == getBounds())
        resized();
    else
        setBounds (bounds);
    return true;
}

void StandaloneWindow::childBoundsChanged (juce::Component* child)
{
    // The instrument resized for a new scale: the window follows with its title bar.
    if (child != nullptr && child == getContentComponent() && followWindowScale())
        return;
    juce::StandaloneFilterWindow::childBoundsChanged (child);
}

void StandaloneWindow::resized()
{
    if (settingTitleBar)
        return;

    juce::StandaloneFilterWindow::resized();

    // The Options button as the framework places it at 100 %, scaled as the
    // title bar is: its words grow with it, where the framework caps their size.
    const auto scale = static_cast<float> (getWindowScale()) / 100.0f;
    if (optionsButton != nullptr)
    {
        optionsButton->setBounds (8, 6, 60, unscaledTitleBarHeight - 8);
        optionsButton->setTransform (juce::AffineTransform::scale (scale));
    }

    keepOnScreen();
    focusRing.setBounds (getLocalBounds());
    focusRing.toFront (false);

    const auto noticeArea = juce::StandaloneFilterWindow::getContentComponentBorder()
                                .subtractedFrom (getLocalBounds())
                                .removeFromTop (scaled (AudioOutputNotice::height));
    // Laid out at 100 % and drawn scaled, as the instrument is.
    notice.setBounds (noticeArea.withSize (juce::roundToInt (static_cast<float> (noticeArea.getWidth()) / scale),
                                           AudioOutputNotice::height));
    notice.setTransform (juce::AffineTransform::scale (
        scale, scale, static_cast<float> (noticeArea.getX()), static_cast<float> (noticeArea.getY())));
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

namespace
{
// The window's Tab order, less the components that take the focus only to hear
// keys (the instrument's own window, whose undo keys a click gives it): a stop
// there would show nothing.
class TabOrder : public juce::ComponentTraverser
{
public:
    explicit TabOrder (const juce::Component* skipped)
        : skip (skipped)
    {
    }

    juce::Component* getDefaultComponent (juce::Component* parent) override
    {
        const auto all = getAllComponents (parent);
        return all.empty() ? nullptr : all.front();
    }

    juce::Component* getNextComponent (juce::Component* current) override { return step (current, 1); }
    juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, -1); }

    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override
    {
        auto all = juce::KeyboardFocusTraverser().getAllComponents (parent);
        all.erase (std::remove (all.begin(), all.end(), skip), all.end());
        return all;
    }

private:
    // From the skipped component too: the window hands it the focus when it opens.
    juce::Component* step (juce::Component* current, int by)
    {
        auto* container = current != nullptr ? current->findKeyboardFocusContainer() : nullptr;
        if (container == nullptr && current != nullptr)
            container = current->getTopLevelComponent();
        if (container == nullptr)
            return nullptr;

        const auto all = juce::KeyboardFocusTraverser().getAllComponents (container);
        const auto at = std::find (all.begin(), all.end(), current);
        if (at == all.end())
            return nullptr;

        for (auto i = std::distance (all.begin(), at) + by; i >= 0 && i < static_cast<std::ptrdiff_t> (all.size());
             i += by)
            if (all[static_cast<size_t> (i)] != skip)
                return all[static_cast<size_t> (i)];
        return nullptr;
    }

    const juce::Component* skip;
};
} // namespace

std::unique_ptr<juce::ComponentTraverser> StandaloneWindow::createKeyboardFocusTraverser()
{
    auto* processor = getAudioProcessor();
    return std::make_unique<TabOrder> (processor != nullptr ? processor->getActiveEditor() : nullptr);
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
    processor->instance.getHistory().perform ("Reset to default state", [&] { processor->state.restore (defaults); });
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
