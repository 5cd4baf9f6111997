#include "PluginEditor.h"

#include "Presets.h"
#include "state/Params.h"
#include "state/Settings.h"
#include "ui/LabeledKnob.h"
#include "ui/Theme.h"
#include "userfiles/UserSettings.h"

LabeledCombo::LabeledCombo (juce::AudioProcessorValueTreeState& state,
                            const juce::String& paramId,
                            const juce::String& caption)
{
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    peln::ui::styleCaption (label);
    addAndMakeVisible (label);
    addAndMakeVisible (combo);

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (paramId)))
        combo.addItemList (choice->choices, 1);

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, paramId, combo);
}

void LabeledCombo::resized()
{
    const auto c = std::min (getHeight(), 16);
    label.setBounds (0, 0, getWidth(), c);
    combo.setBounds (2, c + 18, std::max (0, getWidth() - 4), std::max (0, getHeight() - c - 26));
}

SettingChoice::SettingChoice (const Settings::Spec& setting)
    : spec (setting)
{
    label.setText (spec.caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    peln::ui::styleCaption (label);
    addAndMakeVisible (label);

    for (const auto& option : spec.options)
        combo.addItem (juce::String::fromUTF8 (option.shown), combo.getNumItems() + 1);

    combo.onChange = [this]
    {
        if (onChange != nullptr && combo.getSelectedItemIndex() >= 0)
            onChange();
    };
    addAndMakeVisible (combo);
}

void SettingChoice::show (const Settings::Values& values)
{
    const auto value = spec.get (values);
    const auto found = std::find_if (
        spec.options.begin(), spec.options.end(), [value] (const Settings::Option& o) { return o.value == value; });
    const auto index = found != spec.options.end() ? static_cast<int> (found - spec.options.begin()) : 0;
    combo.setSelectedItemIndex (index, juce::dontSendNotification);
}

void SettingChoice::apply (Settings::Values& values) const
{
    const auto index = combo.getSelectedItemIndex();
    if (index >= 0 && static_cast<size_t> (index) < spec.options.size())
        spec.set (values, spec.options[static_cast<size_t> (index)].value);
}

void SettingChoice::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromLeft (std::min (area.getWidth(), 52)));
    combo.setBounds (area);
}

RumoEditor::RumoEditor (RumoProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processorRef (p)
    , meter (p.meterLevels, peln::ui::MeterComponent::peak, "OUT")
    , keyboard (p.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
    , voiceModeChoice (Settings::specs()[0])
    , bendRangeChoice (Settings::specs()[1])
    , previousButton ("Previous preset", 0.5f, peln::ui::mutableTheme().textMuted)
    , nextButton ("Next preset", 0.0f, peln::ui::mutableTheme().textMuted)
    , lastHitView (p.lastHit)
    , windowScale (UserSettings::read (UserSettings::file()).windowScale)
{
    setLookAndFeel (&lnf);

    // Every parameter is continuous, so every cell is a knob.
    for (const auto& spec : Params::specs())
        cells.push_back ({ spec.id, Params::caption (spec), false });

    for (const auto& cell : cells)
    {
        std::unique_ptr<juce::Component> control;
        if (cell.isCombo)
            control = std::make_unique<LabeledCombo> (processorRef.parameters, cell.paramId, cell.caption);
        else
            control = std::make_unique<peln::ui::LabeledKnob> (processorRef.parameters, cell.paramId, cell.caption);

        addAndMakeVisible (*control);

        // The control was built before it had a parent, so its value box took the
        // default look's colours; rebuilding it under the editor's look gives it the
        // kit's transparent outline.
        control->sendLookAndFeelChange();
        controls.push_back (std::move (control));
    }

    addAndMakeVisible (presetBox);
    refreshPresetList();
    presetBox.onChange = [this] { choosePresetItem(); };
    // Files added or removed while the window is open show up when the list opens.
    presetBox.onOpen = [this] { refreshPresetList(); };

    addAndMakeVisible (meter);

    keyboard.setKeyWidth (20.0f);
    keyboard.setLowestVisibleKey (36);
    // The keyboard paints every pixel of its area opaquely and only changes when a
    // key does, so the timer's full repaints can draw it from a cached image.
    keyboard.setBufferedToImage (true);
    addAndMakeVisible (keyboard);

    // The instance's settings come after the window's original ten children.
    for (auto* choice : { &voiceModeChoice, &bendRangeChoice })
    {
        addAndMakeVisible (*choice);
        choice->sendLookAndFeelChange();
        choice->onChange = [this] { changeSettings(); };
    }
    showSettings();

    previousButton.setTooltip ("Previous preset");
    nextButton.setTooltip ("Next preset");
    previousButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (1); };
    scaleButton.setTooltip ("Window size");
    scaleButton.onClick = [this] { showScaleMenu(); };

    for (auto* child :
         std::initializer_list<juce::Component*>{ &previousButton, &nextButton, &scaleButton, &lastHitView })
    {
        addAndMakeVisible (*child);
        child->sendLookAndFeelChange();
    }

    // A click anywhere in the window that leaves the focus nowhere gives it to the
    // editor, so the undo keys reach it after a knob drag too.
    setWantsKeyboardFocus (true);
    addMouseListener (this, true);
    setOpaque (true);
    startTimer (repaintMs);
    setSize (unscaledWidth * windowScale / 100, unscaledHeight * windowScale / 100);
}

RumoEditor::~RumoEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

void RumoEditor::tick()
{
    // The host may switch programs while the window is open; follow it quietly,
    // so the chooser never applies a preset by itself.
    showPresetSelection();
    showSettings();
    lastHitView.refresh();
    repaint();
}

void RumoEditor::refreshPresetList()
{
    presetList.refresh (UserPresets::folder());

    presetBox.clear (juce::dontSendNotification);
    const auto& items = presetList.getItems();

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const auto id = static_cast<int> (i) + 1;

        if (item.isUserPreset() && (i == 0 || ! items[i - 1].isUserPreset()))
            presetBox.addSeparator();

        // A file that cannot be loaded is listed greyed, with its reason.
        presetBox.addItem (item.isLoadable() ? item.name : item.name + " (" + item.problem + ")", id);
        presetBox.setItemEnabled (id, item.isLoadable());
    }

    presetBox.addSeparator();
    presetBox.addItem ("Save preset" + juce::String::charToString (0x2026), savePresetId);
    if (presetList.indexOfUserPreset (processorRef.getSelectedUserPreset()) >= 0)
        presetBox.addItem ("Delete preset", deletePresetId);

    showPresetSelection();
}

void RumoEditor::showPresetSelection()
{
    const auto userPreset = processorRef.getSelectedUserPreset();
    const auto index = userPreset.isNotEmpty() ? presetList.indexOfUserPreset (userPreset)
                                               : presetList.indexOfProgram (processorRef.getCurrentProgram());

    if (index >= 0)
        presetBox.setSelectedId (index + 1, juce::dontSendNotification);
    else if (userPreset.isNotEmpty() && presetBox.getText() != userPreset)
        presetBox.setText (userPreset, juce::dontSendNotification); // its file has gone since
}

void RumoEditor::choosePresetItem()
{
    const auto id = presetBox.getSelectedId();

    // The actions are not presets: the chooser goes back to showing the preset.
    if (id == savePresetId || id == deletePresetId)
    {
        showPresetSelection();

        if (id == savePresetId)
            openDialog ("Save preset",
                        "A name for the preset:",
                        { "Save", "Cancel" },
                        processorRef.getSelectedUserPreset(),
                        [this] (int button, const juce::String& name)
                        {
                            if (button == 1)
                                savePreset (name, false);
                        });
        else if (processorRef.getSelectedUserPreset().isNotEmpty())
            openDialog ("Delete preset",
                        "Delete \"" + processorRef.getSelectedUserPreset() + "\"?",
                        { "Delete", "Cancel" },
                        std::nullopt,
                        [this] (int button, const juce::String&)
                        {
                            if (button == 1)
                                deleteSelectedPreset();
                        });
        return;
    }

    if (id > 0)
        loadPresetItem (id - 1);
}

void RumoEditor::loadPresetItem (int index)
{
    const auto& items = presetList.getItems();
    if (index < 0 || static_cast<size_t> (index) >= items.size())
        return;

    const auto item = items[static_cast<size_t> (index)];

    if (! item.isUserPreset())
    {
        processorRef.history.perform ("Load " + item.name, [&] { processorRef.setCurrentProgram (item.program); });
    }
    else
    {
        // The file may have changed since the list was read: it is read again,
        // whole, and nothing of it is applied if it fails now.
        UserPresets::Preset preset;
        if (const auto result = UserPresets::read (item.file, preset); result.failed())
        {
            refreshPresetList();
            return;
        }

        preset.name = item.name;
        processorRef.history.perform ("Load " + item.name, [&] { processorRef.loadUserPreset (preset); });
    }

    showPresetSelection();
}

void RumoEditor::stepPreset (int steps)
{
    refreshPresetList();

    const auto userPreset = processorRef.getSelectedUserPreset();
    const auto current = userPreset.isNotEmpty() ? presetList.indexOfUserPreset (userPreset)
                                                 : presetList.indexOfProgram (processorRef.getCurrentProgram());
    loadPresetItem (presetList.step (current, steps));
}

void RumoEditor::savePreset (const juce::String& name, bool replaceExisting)
{
    const auto folder = UserPresets::folder();
    const auto cleanName = UserPresets::sanitiseName (name);

    if (cleanName.isEmpty())
    {
        openDialog ("Save preset", "A preset needs a name.", { "OK" }, std::nullopt, nullptr);
        return;
    }

    if (! replaceExisting && UserPresets::fileFor (folder, cleanName).exists())
    {
        openDialog ("Save preset",
                    "\"" + cleanName + "\" exists. Replace it?",
                    { "Replace", "Cancel" },
                    std::nullopt,
                    [this, cleanName] (int button, const juce::String&)
                    {
                        if (button == 1)
                            savePreset (cleanName, true);
                    });
        return;
    }

    if (const auto result = UserPresets::write (processorRef.makeUserPreset (cleanName), folder); result.failed())
    {
        openDialog ("Save preset", result.getErrorMessage(), { "OK" }, std::nullopt, nullptr);
        return;
    }

    processorRef.setSelectedUserPreset (cleanName);
    refreshPresetList();
}

void RumoEditor::deleteSelectedPreset()
{
    const auto index = presetList.indexOfUserPreset (processorRef.getSelectedUserPreset());
    if (index < 0)
        return;

    presetList.getItems()[static_cast<size_t> (index)].file.deleteFile();

    // The sound stays; the chooser shows the current program again.
    processorRef.setSelectedUserPreset ({});
    refreshPresetList();
}

void RumoEditor::openDialog (const juce::String& title,
                             const juce::String& message,
                             const juce::StringArray& buttons,
                             std::optional<juce::String> askForName,
                             peln::ui::DialogPanel::Callback onClose)
{
    // The dialog closing may open the next one from its own callback, so the
    // closed one is kept until then rather than deleted under its own feet.
    closedDialog = std::move (dialog);
    if (closedDialog != nullptr)
        removeChildComponent (closedDialog.get());

    dialog =
        std::make_unique<peln::ui::DialogPanel> (title, message, buttons, std::move (askForName), std::move (onClose));
    addAndMakeVisible (*dialog);
    resized();
    dialog->enterModalState (true);

    if (auto* field = dialog->getNameField(); field != nullptr && field->isShowing())
        field->grabKeyboardFocus();
}

void RumoEditor::showScaleMenu()
{
    juce::PopupMenu menu;
    for (const auto percent : UserSettings::windowScales)
        menu.addItem (percent, juce::String (percent) + " %", true, percent == windowScale);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (scaleButton),
                        [safeThis = juce::Component::SafePointer<RumoEditor> (this)] (int chosen)
                        {
                            if (safeThis != nullptr && chosen > 0)
                                safeThis->setWindowScale (chosen);
                        });
}

void RumoEditor::setWindowScale (int percent)
{
    if (std::find (UserSettings::windowScales.begin(), UserSettings::windowScales.end(), percent) ==
        UserSettings::windowScales.end())
        return;

    windowScale = percent;

    // New windows open at this scale; a file that cannot be written only loses that.
    auto saved = UserSettings::read (UserSettings::file());
    saved.windowScale = percent;
    UserSettings::write (saved, UserSettings::file());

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
        return processorRef.history.undo() || true;

    if (key == juce::KeyPress ('z', command | shift, 0) || key == juce::KeyPress ('y', command, 0))
        return processorRef.history.redo() || true;

    return false;
}

void RumoEditor::showSettings()
{
    const auto settings = processorRef.getSettings();
    for (auto* choice : { &voiceModeChoice, &bendRangeChoice })
        choice->show (settings);
}

void RumoEditor::changeSettings()
{
    auto settings = processorRef.getSettings();
    for (const auto* choice : { &voiceModeChoice, &bendRangeChoice })
        choice->apply (settings);
    processorRef.history.perform ("Change settings",
                                  [&] { processorRef.setSettings (settings, juce::sendNotification); });
}

juce::Rectangle<int> RumoEditor::layoutBounds() const
{
    const auto scale = static_cast<float> (windowScale) / 100.0f;
    return { juce::roundToInt (static_cast<float> (getWidth()) / scale),
             juce::roundToInt (static_cast<float> (getHeight()) / scale) };
}

void RumoEditor::paintBackground (juce::Graphics& g) const
{
    const auto& theme = peln::ui::mutableTheme();
    const auto bounds = layoutBounds();
    const auto width = static_cast<float> (bounds.getWidth());

    g.fillAll (theme.background);

    g.setGradientFill (juce::ColourGradient (theme.secondary.withAlpha (static_cast<juce::uint8> (0x1a)),
                                             width / 2.0f,
                                             110.0f,
                                             theme.background.withAlpha (static_cast<juce::uint8> (0)),
                                             width / 2.0f,
                                             380.0f,
                                             true));
    g.fillRect (bounds);

    // The words are the build's identity: the maker's mark is the first word of
    // the company's name, the product's own name what follows it in the plug-in's.
    const juce::String company (JucePlugin_Manufacturer);
    const auto makerMark = company.upToFirstOccurrenceOf (" ", false, false);
    const auto productName = juce::String (JucePlugin_Name).fromFirstOccurrenceOf (makerMark + " ", false, false);

    g.setColour (theme.accent);
    g.setFont (peln::ui::monoFont (theme.fontXS + 1.0f, true));
    g.drawText (makerMark, juce::Rectangle<float> (20.0f, 16.0f, 60.0f, 14.0f), juce::Justification::left, true);

    g.setColour (theme.text);
    g.setFont (peln::ui::sansFont (theme.fontXL, true));
    g.drawText (productName, juce::Rectangle<float> (20.0f, 28.0f, 380.0f, 30.0f), juce::Justification::left, true);

    g.setColour (theme.textDim);
    g.setFont (peln::ui::sansFont (theme.fontXS + 1.0f, false));
    g.drawText (JucePlugin_Desc, juce::Rectangle<float> (20.0f, 58.0f, 380.0f, 16.0f), juce::Justification::left, true);
}

void RumoEditor::paint (juce::Graphics& g)
{
    // The timer repaints the whole window 15 times a second, but only the
    // children change: the background is drawn once per size and scale, at the
    // pixels it will cover, so it is never stretched.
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

void RumoEditor::resized()
{
    // Everything is laid out in the 720 x 400 window's pixels, then scaled.
    auto area = layoutBounds().reduced (18);
    auto header = area.removeFromTop (56);
    header.removeFromLeft (250);
    const auto chooserColumn = header.removeFromRight (160);
    presetBox.setBounds (chooserColumn.reduced (4, 14));
    meter.setBounds (header.removeFromRight (60).reduced (4, 6));
    keyboard.setBounds (area.removeFromBottom (74).reduced (0, 6));
    area.removeFromTop (6);

    // Under the chooser: the window's scale, then the arrows, right-aligned.
    auto tools = presetBox.getBounds().withY (presetBox.getBottom() + 2).withHeight (16);
    nextButton.setBounds (tools.removeFromRight (22));
    tools.removeFromRight (4);
    previousButton.setBounds (tools.removeFromRight (22));
    scaleButton.setBounds (tools.removeFromLeft (54));

    // The settings sit at the bottom of the band between the knobs and the
    // keyboard, clear of both at every width.
    auto settingsRow = area.withTop (area.getBottom() - 28).withTrimmedBottom (2);
    voiceModeChoice.setBounds (settingsRow.removeFromLeft (150));
    settingsRow.removeFromLeft (14);
    bendRangeChoice.setBounds (settingsRow.removeFromLeft (150));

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
        area.getX(), area.getY() + rows * cellHeight + 4, area.getRight(), voiceModeChoice.getY() - 6);
    lastHitView.setBounds (band);
    lastHitView.setVisible (band.getHeight() >= minimumLastHitHeight);

    if (dialog != nullptr)
        dialog->setBounds (layoutBounds());

    const auto transform = windowScale == 100
                               ? juce::AffineTransform()
                               : juce::AffineTransform::scale (static_cast<float> (windowScale) / 100.0f);
    for (auto* child : getChildren())
        child->setTransform (transform);

    scaleButton.setButtonText (juce::String (windowScale) + " %");
}
