#include "PluginEditor.h"

#include "Params.h"
#include "Presets.h"
#include "Settings.h"
#include "ui/LabeledKnob.h"
#include "ui/Theme.h"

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

SettingChoice::SettingChoice (const juce::String& caption, const juce::StringArray& choices)
{
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    peln::ui::styleCaption (label);
    addAndMakeVisible (label);

    combo.addItemList (choices, 1);
    combo.onChange = [this]
    {
        if (onChange != nullptr && combo.getSelectedItemIndex() >= 0)
            onChange (combo.getSelectedItemIndex());
    };
    addAndMakeVisible (combo);
}

void SettingChoice::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromLeft (std::min (area.getWidth(), 52)));
    combo.setBounds (area);
}

namespace
{
juce::StringArray bendRangeTexts()
{
    juce::StringArray texts;
    for (const auto semitones : Settings::bendRanges)
        texts.add (semitones == 0 ? juce::String ("Off")
                                  : juce::String::charToString (0xb1) + juce::String (semitones) + " st");
    return texts;
}

int indexOfBendRange (int semitones)
{
    const auto found = std::find (Settings::bendRanges.begin(), Settings::bendRanges.end(), semitones);
    return found != Settings::bendRanges.end() ? static_cast<int> (found - Settings::bendRanges.begin()) : 0;
}
} // namespace

RumoEditor::RumoEditor (RumoProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processorRef (p)
    , meter (p.meterLevels, peln::ui::MeterComponent::peak, "OUT")
    , keyboard (p.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
    , voiceModeChoice ("VOICE", { "Poly", "Mono" })
    , bendRangeChoice ("BEND", bendRangeTexts())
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
    presetBox.clear (juce::dontSendNotification);
    const auto& presets = Presets::getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        presetBox.addItem (presets[i].name, static_cast<int> (i) + 1);
    presetBox.setSelectedId (processorRef.getCurrentProgram() + 1, juce::dontSendNotification);
    presetBox.onChange = [this]
    {
        if (const auto id = presetBox.getSelectedId(); id > 0)
            processorRef.setCurrentProgram (id - 1);
    };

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
        choice->onChange = [this] (int) { changeSettings(); };
    }
    showSettings();

    setOpaque (true);
    startTimer (repaintMs);
    setSize (720, 400);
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
    presetBox.setSelectedId (processorRef.getCurrentProgram() + 1, juce::dontSendNotification);
    showSettings();
    repaint();
}

void RumoEditor::showSettings()
{
    const auto settings = processorRef.getSettings();
    voiceModeChoice.setSelectedIndex (settings.voiceMode == Settings::VoiceMode::mono ? 1 : 0);
    bendRangeChoice.setSelectedIndex (indexOfBendRange (settings.bendRange));
}

void RumoEditor::changeSettings()
{
    Settings::Values settings;
    settings.voiceMode =
        voiceModeChoice.combo.getSelectedItemIndex() == 1 ? Settings::VoiceMode::mono : Settings::VoiceMode::poly;
    settings.bendRange = Settings::bendRanges[static_cast<size_t> (juce::jlimit (
        0, static_cast<int> (Settings::bendRanges.size()) - 1, bendRangeChoice.combo.getSelectedItemIndex()))];
    processorRef.setSettings (settings, juce::sendNotification);
}

void RumoEditor::paintBackground (juce::Graphics& g) const
{
    const auto& theme = peln::ui::mutableTheme();
    const auto width = static_cast<float> (getWidth());

    g.fillAll (theme.background);

    g.setGradientFill (juce::ColourGradient (theme.secondary.withAlpha (static_cast<juce::uint8> (0x1a)),
                                             width / 2.0f,
                                             110.0f,
                                             theme.background.withAlpha (static_cast<juce::uint8> (0)),
                                             width / 2.0f,
                                             380.0f,
                                             true));
    g.fillRect (getLocalBounds());

    g.setColour (theme.accent);
    g.setFont (peln::ui::monoFont (theme.fontXS + 1.0f, true));
    g.drawText ("PELN", juce::Rectangle<float> (20.0f, 16.0f, 60.0f, 14.0f), juce::Justification::left, true);

    g.setColour (theme.text);
    g.setFont (peln::ui::sansFont (theme.fontXL, true));
    g.drawText ("RUMO", juce::Rectangle<float> (20.0f, 28.0f, 380.0f, 30.0f), juce::Justification::left, true);

    g.setColour (theme.textDim);
    g.setFont (peln::ui::sansFont (theme.fontXS + 1.0f, false));
    g.drawText (
        "Melodic 808 kick/bass", juce::Rectangle<float> (20.0f, 58.0f, 380.0f, 16.0f), juce::Justification::left, true);
}

void RumoEditor::paint (juce::Graphics& g)
{
    // The timer repaints the whole window 15 times a second, but only the
    // children change: the background is drawn once per size and scale.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixelWidth = juce::roundToInt (static_cast<float> (getWidth()) * scale);
    const auto pixelHeight = juce::roundToInt (static_cast<float> (getHeight()) * scale);

    if (pixelWidth <= 0 || pixelHeight <= 0)
        return;

    if (backgroundCache.getWidth() != pixelWidth || backgroundCache.getHeight() != pixelHeight)
    {
        backgroundCache = juce::Image (juce::Image::RGB, pixelWidth, pixelHeight, false);
        juce::Graphics cacheGraphics (backgroundCache);
        cacheGraphics.addTransform (juce::AffineTransform::scale (scale));
        paintBackground (cacheGraphics);
    }

    g.drawImageTransformed (backgroundCache, juce::AffineTransform::scale (1.0f / scale));
}

void RumoEditor::resized()
{
    auto area = getLocalBounds().reduced (18);
    auto header = area.removeFromTop (56);
    header.removeFromLeft (250);
    presetBox.setBounds (header.removeFromRight (160).reduced (4, 14));
    meter.setBounds (header.removeFromRight (60).reduced (4, 6));
    keyboard.setBounds (area.removeFromBottom (74).reduced (0, 6));
    area.removeFromTop (6);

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
}
