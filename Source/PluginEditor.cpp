#include "PluginEditor.h"

#include "state/Params.h"
#include "userfiles/UserSettings.h"
#include "window/Backdrop.h"
#include "window/Layout.h"

// Here rather than beside the processor, which then knows nothing of its window.
juce::AudioProcessorEditor* RumoProcessor::createEditor() { return new RumoEditor (*this); }

RumoEditor::RumoEditor (RumoProcessor& p)
    : juce::AudioProcessorEditor (p)
    , parameters (p.parameters)
    , instance (p.instance)
    , presetBar (instance, dialogOpener())
    , meter (p.meterLevels, peln::ui::MeterComponent::peak, "OUT")
    , keyboard (p.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
    , settingsBand (instance)
    , lastHitView (instance.getLastHit())
    , hitActions (instance,
                  lastHitView,
                  lnf,
                  dialogOpener(),
                  [this]
                  {
                      const auto shown = presetBar.chooser.getText();
                      return shown.isNotEmpty() ? shown
                                                : InstanceState::nameOfProgram (instance.getState().getProgram());
                  })
    , windowScale (UserSettings::read (UserSettings::file()).windowScale)
{
    setLookAndFeel (&lnf);

    // Every parameter is continuous, so every cell is a knob.
    for (const auto& spec : Params::specs())
        cells.push_back ({ spec.id, Params::caption (spec), false });

    for (const auto& cell : cells)
    {
        controls.push_back (makeControl (cell));
        addAndMakeVisible (*controls.back());

        // The control was built before it had a parent, so its value box took the
        // default look's colours; rebuilding it under the editor's look gives it the
        // kit's transparent outline.
        controls.back()->sendLookAndFeelChange();
    }

    // Every control is named for assistive technology, tells what it does in a
    // tooltip, and takes the Tab key in reading order.
    presetBar.chooser.setTitle ("Preset");
    scaleButton.setTitle ("Window size");
    meter.setTitle ("Output level");
    keyboard.setTitle ("Keyboard");
    keyboard.setDescription (ComputerKeys::help);

    std::vector<juce::Component*> focusOrder{
        &presetBar.chooser, &presetBar.previousButton, &presetBar.nextButton, &scaleButton
    };
    for (auto& control : controls)
        focusOrder.push_back (control.get());
    for (auto* control : settingsBand.inBand())
        focusOrder.push_back (control);
    focusOrder.push_back (&soundButton);
    focusOrder.push_back (&soundPanel);
    focusOrder.push_back (&characterButton);
    focusOrder.push_back (&characterPanel);
    focusOrder.push_back (&keyboard);
    for (size_t i = 0; i < focusOrder.size(); ++i)
        focusOrder[i]->setExplicitFocusOrder (static_cast<int> (i) + 1);

    addAndMakeVisible (presetBar.chooser);
    addAndMakeVisible (meter);

    keyboard.setKeyWidth (20.0f);
    keyboard.setLowestVisibleKey (36);
    // Narrow scroll arrows, which leave the lowest key's label readable.
    keyboard.setScrollButtonWidth (keyboardScrollButtonWidth);
    computerKeys = std::make_unique<ComputerKeys> (keyboard);
    // The keyboard paints every pixel of its area opaquely and only changes when a
    // key does, so repaints of the parts around it draw it from a cached image.
    keyboard.setBufferedToImage (true);
    addAndMakeVisible (keyboard);

    // Everything else comes after the window's original ten children.
    scaleButton.onChoose = [this] (int percent) { setWindowScale (percent); };
    scaleButton.offers = [this] (int percent) { return scaleFits (percent); };
    soundButton.setTitle ("Sound panel");
    soundButton.setTooltip ("Sound panel: tune, velocity, sweep time, envelope, phase, the DC filter and the scale.");
    soundButton.setClickingTogglesState (true);
    soundButton.onClick = [this] { setSoundPanelOpen (soundButton.getToggleState()); };
    soundPanel.onClose = [this]
    {
        setSoundPanelOpen (false);
        soundButton.grabKeyboardFocus();
    };
    soundPanel.setVisible (false);
    characterButton.setTitle ("Character panel");
    characterButton.setTooltip ("Character panel: the drive's type, the oversampling, the clean sub, the equaliser "
                                "and the ceiling, with the drive's curve.");
    characterButton.setClickingTogglesState (true);
    characterButton.onClick = [this] { setCharacterPanelOpen (characterButton.getToggleState()); };
    characterPanel.onClose = [this]
    {
        setCharacterPanelOpen (false);
        characterButton.grabKeyboardFocus();
    };
    characterPanel.setVisible (false);

    std::vector<juce::Component*> added;
    for (auto* control : settingsBand.inBand())
        added.push_back (control);
    for (auto* child : std::initializer_list<juce::Component*>{
             &presetBar.previousButton, &presetBar.nextButton, &scaleButton, &lastHitView, &soundButton })
        added.push_back (child);
    for (auto* child : added)
    {
        addAndMakeVisible (*child);
        child->sendLookAndFeelChange();
    }
    addChildComponent (soundPanel);
    soundPanel.sendLookAndFeelChange();
    addAndMakeVisible (characterButton);
    characterButton.sendLookAndFeelChange();
    addChildComponent (characterPanel);
    characterPanel.sendLookAndFeelChange();
    addAndMakeVisible (focusRing); // over everything, the panel included

    // A click anywhere in the window that leaves the focus nowhere gives it to the
    // editor, so the undo keys reach it after a knob drag too.
    setWantsKeyboardFocus (true);
    addMouseListener (this, true);
    setOpaque (true);
    startTimer (repaintMs);
    setSize (unscaledWidth * windowScale / 100, unscaledHeight * windowScale / 100);

    // Last, after every other child: the tooltips' window lives inside this one.
    tooltipWindow = std::make_unique<Tooltips> (*this, tooltipDelayMs);
    tooltipWindow->setTipFor (keyboard, ComputerKeys::help);
}

std::unique_ptr<juce::Component> RumoEditor::makeControl (const Cell& cell)
{
    if (cell.isCombo)
        return std::make_unique<LabeledCombo> (parameters, cell.paramId, cell.caption);

    return makeParameterKnob (parameters, cell.paramId, cell.caption, this, &instance.getMidiLearn());
}

peln::ui::OpenDialog RumoEditor::dialogOpener()
{
    return [this] (const juce::String& title,
                   const juce::String& message,
                   const juce::StringArray& buttons,
                   std::optional<juce::String> askForName,
                   peln::ui::DialogPanel::Callback onClose)
    { dialogs.open (title, message, buttons, std::move (askForName), std::move (onClose)); };
}

RumoEditor::~RumoEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void RumoEditor::tick()
{
    if (! fittedToScreen && isShowing())
    {
        fittedToScreen = true;
        if (! scaleFits (windowScale))
            applyScale (windowScale, false); // the choice stays for a larger screen
    }

    // The host may switch programs while the window is open; follow it quietly,
    // so the chooser never applies a preset by itself.
    presetBar.showSelection();
    settingsBand.show();
    tuningRow.show();
    if (characterPanel.isVisible())
        showDriveCurve();
    // Each part repaints itself when what it shows changes (the last hit when a
    // new one lands, the meter when its bar moves by a pixel): a window at rest
    // paints nothing.
    if (lastHitView.refresh())
        hitActions.pictureTaken();
}

bool RumoEditor::scaleFits (int percent) const
{
    return fitsOnScreen (*this, { unscaledWidth, unscaledHeight }, windowScale, percent);
}

void RumoEditor::setWindowScale (int percent) { applyScale (percent, true); }

void RumoEditor::applyScale (int percent, bool remember)
{
    if (std::find (UserSettings::windowScales.begin(), UserSettings::windowScales.end(), percent) ==
        UserSettings::windowScales.end())
        return;

    // The largest offered scale at most this one that the screen holds; the smallest when none does.
    for (auto scale = UserSettings::windowScales.rbegin(); scale != UserSettings::windowScales.rend(); ++scale)
        if (*scale <= percent && (scaleFits (*scale) || *scale == UserSettings::windowScales.front()))
        {
            percent = *scale;
            break;
        }

    windowScale = percent;

    // New windows open at this scale; a file that cannot be written only loses that.
    if (remember)
    {
        auto saved = UserSettings::read (UserSettings::file());
        saved.windowScale = percent;
        UserSettings::write (saved, UserSettings::file());
    }

    const auto newBounds = juce::Rectangle<int> (unscaledWidth * percent / 100, unscaledHeight * percent / 100);
    if (getLocalBounds() == newBounds)
        resized();
    else
        setSize (newBounds.getWidth(), newBounds.getHeight());
}

void RumoEditor::mouseDown (const juce::MouseEvent& event)
{
    // Components that take the focus themselves (the keyboard, a value being
    // typed) keep it; the keys they leave pass up to the editor.
    if (event.eventComponent != nullptr && ! event.eventComponent->getWantsKeyboardFocus() &&
        ! isParentOf (juce::Component::getCurrentlyFocusedComponent()))
        grabKeyboardFocus();
}

bool RumoEditor::keyPressed (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;

    if (key == juce::KeyPress ('z', command, 0))
        return instance.getHistory().undo() || true;

    if (key == juce::KeyPress ('z', command | shift, 0) || key == juce::KeyPress ('y', command, 0))
        return instance.getHistory().redo() || true;

    return false;
}

juce::Rectangle<int> RumoEditor::layoutBounds() const
{
    const auto scale = static_cast<float> (windowScale) / 100.0f;
    return { juce::roundToInt (static_cast<float> (getWidth()) / scale),
             juce::roundToInt (static_cast<float> (getHeight()) / scale) };
}

void RumoEditor::paintBackground (juce::Graphics& g) const { paintBackdrop (g, layoutBounds()); }

void RumoEditor::paint (juce::Graphics& g)
{
    // Only the children change: the background is drawn once per size and
    // scale, at the pixels it will cover, so it is never stretched.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixelWidth = juce::roundToInt (static_cast<float> (getWidth()) * pixelScale);
    const auto pixelHeight = juce::roundToInt (static_cast<float> (getHeight()) * pixelScale);

    if (pixelWidth <= 0 || pixelHeight <= 0)
        return;

    if (backgroundCache.getWidth() != pixelWidth || backgroundCache.getHeight() != pixelHeight ||
        backgroundScale != windowScale)
    {
        backgroundCache = juce::Image (juce::Image::RGB, pixelWidth, pixelHeight, false);
        backgroundScale = windowScale;
        juce::Graphics cacheGraphics (backgroundCache);
        cacheGraphics.addTransform (
            juce::AffineTransform::scale (pixelScale * static_cast<float> (windowScale) / 100.0f));
        paintBackground (cacheGraphics);
    }

    g.drawImageTransformed (backgroundCache, juce::AffineTransform::scale (1.0f / pixelScale));
}

void RumoEditor::setSoundPanelOpen (bool open)
{
    soundButton.setToggleState (open, juce::dontSendNotification);
    if (open)
        characterButton.setToggleState (false, juce::dontSendNotification);
    resized();

    // Opened from the keys, the keys go on into it.
    if (open && soundButton.hasKeyboardFocus (false))
        settingsBand.inPanel().front()->focusControl();
}

void RumoEditor::showDriveCurve()
{
    characterPanel.curve.show (static_cast<DriveType> (instance.getState().getSettings().driveType),
                               parameters.getRawParameterValue (Params::drive)->load());
}

void RumoEditor::setCharacterPanelOpen (bool open)
{
    characterButton.setToggleState (open, juce::dontSendNotification);
    if (open)
        soundButton.setToggleState (false, juce::dontSendNotification);
    resized();
    showDriveCurve();

    if (open && characterButton.hasKeyboardFocus (false))
        settingsBand.inCharacter().front()->focusControl();
}

void RumoEditor::resized()
{
    using namespace layout;

    auto area = layoutBounds().reduced (margin);
    auto header = area.removeFromTop (headerHeight);
    header.removeFromLeft (titleWidth);
    presetBar.chooser.setBounds (header.removeFromRight (chooserWidth).reduced (chooserInset.x, chooserInset.y));
    meter.setBounds (header.removeFromRight (meterWidth).reduced (meterInset.x, meterInset.y));
    keyboard.setBounds (area.removeFromBottom (keyboardHeight).reduced (0, keyboardInset));
    area.removeFromTop (gapBelowHeader);

    auto tools = presetBar.chooser.getBounds().withY (presetBar.chooser.getBottom() + 2).withHeight (toolsHeight);
    presetBar.nextButton.setBounds (tools.removeFromRight (arrowWidth));
    tools.removeFromRight (arrowGap);
    presetBar.previousButton.setBounds (tools.removeFromRight (arrowWidth));
    scaleButton.setBounds (tools.removeFromLeft (scaleWidth));

    // Clear of the knobs and the keyboard at every width.
    auto settingsRow = area.withTop (area.getBottom() - settingsHeight).withTrimmedBottom (2);
    for (auto* control : settingsBand.inBand())
    {
        control->setBounds (settingsRow.removeFromLeft (settingWidth));
        settingsRow.removeFromLeft (settingGap);
    }
    soundButton.setBounds (settingsRow.removeFromLeft (soundButtonWidth).reduced (0, soundButtonInset));
    settingsRow.removeFromLeft (characterButtonGap);
    characterButton.setBounds (settingsRow.removeFromLeft (std::min (characterButtonWidth, settingsRow.getWidth()))
                                   .reduced (0, soundButtonInset));

    const auto columns = std::max (1, area.getWidth() / cellWidth);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const auto index = static_cast<int> (i);
        controls[i]->setBounds (area.getX() + (index % columns) * cellWidth,
                                area.getY() + (index / columns) * cellHeight,
                                cellWidth,
                                cellHeight);
    }

    // The last hit fills what is left of the band above the settings, if enough is.
    const auto rows = (static_cast<int> (controls.size()) + columns - 1) / columns;
    const auto band = juce::Rectangle<int>::leftTopRightBottom (
        area.getX(), area.getY() + rows * cellHeight + lastHitTop, area.getRight(), settingsRow.getY() - lastHitGap);
    lastHitView.setBounds (band);
    lastHitView.setVisible (band.getHeight() >= minimumLastHitHeight && ! isSoundPanelOpen() &&
                            ! isCharacterPanelOpen());

    // The panel takes the last hit's place, or covers the knobs where that is too small.
    const auto panelHeight = soundPanel.preferredHeight();
    soundPanel.setBounds (band.getHeight() >= panelHeight
                              ? band.withHeight (panelHeight)
                              : band.withTop (settingsRow.getY() - lastHitGap - panelHeight).withHeight (panelHeight));
    soundPanel.setVisible (isSoundPanelOpen());
    const auto characterHeight = characterPanel.preferredHeight();
    characterPanel.setBounds (
        band.getHeight() >= characterHeight
            ? band.withHeight (characterHeight)
            : band.withTop (settingsRow.getY() - lastHitGap - characterHeight).withHeight (characterHeight));
    characterPanel.setVisible (isCharacterPanelOpen());

    focusRing.setBounds (layoutBounds());
    if (auto* dialog = dialogs.current())
        dialog->setBounds (layoutBounds());

    const auto transform = windowScale == 100
                               ? juce::AffineTransform()
                               : juce::AffineTransform::scale (static_cast<float> (windowScale) / 100.0f);
    for (auto* child : getChildren())
        child->setTransform (transform);

    scaleButton.show (windowScale);
}
