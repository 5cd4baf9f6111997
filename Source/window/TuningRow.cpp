/*
 * Shows the scale and keyboard mapping the instance uses and lets the user replace them. Picked
 * files pass from choose() through filesChosen() and load() to useTuning(), which sets the tuning
 * as one step of the edit history and then updates the row. The equal temperament button goes to
 * useTuning() directly, with an empty tuning. The labels are filled from the instance's state, so
 * show() is also what brings the row in line after a change made elsewhere.
 */
#include "window/TuningRow.h"

#include "ui/FileChoosers.h"
#include "ui/LabeledKnob.h"
#include "ui/Theme.h"
#include "userfiles/UserSettings.h"

namespace
{
const juce::String equalTemperament ("Equal temperament");

// A keyboard mapping's own name: the file name its first comment gives by the
// Scala files' custom ("! white keys.kbm"), else what it is.
juce::String mappingTitle (const juce::String& mapping)
{
    // Only the first line is considered: one without "!", or a comment that does not end in .kbm,
    // gets the general wording.
    const auto first = mapping.upToFirstOccurrenceOf ("\n", false, false).trim();
    const auto named = first.startsWith ("!") ? first.substring (1).trim() : juce::String();
    return named.endsWithIgnoreCase (".kbm") ? named : juce::String ("a keyboard mapping (.kbm)");
}

// Its other comment lines, for the tooltip.
juce::String mappingComments (const juce::String& mapping)
{
    juce::StringArray lines;
    lines.addLines (mapping);
    juce::StringArray comments;
    // Starts at 1 because the first line may hold the title, and stops at the first line that is
    // no comment, so remarks further down are left out. A bare "!" adds nothing.
    for (int i = 1; i < lines.size() && lines[i].trimStart().startsWith ("!"); ++i)
        if (const auto comment = lines[i].trimStart().substring (1).trim(); comment.isNotEmpty())
            comments.add (comment);
    return comments.joinIntoString (" ");
}
} // namespace

TuningRow::TuningRow (Instance& model, peln::ui::OpenDialog opener)
    : instance (model)
    , openDialog (std::move (opener))
{
    setTitle ("Scale");
    caption.setText ("SCALE", juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centredLeft);
    peln::ui::styleCaption (caption);

    scaleName.setJustificationType (juce::Justification::centredLeft);
    scaleName.setTitle ("Scale in use");
    mappingName.setJustificationType (juce::Justification::centredLeft);
    mappingName.setTitle ("Keyboard mapping in use");
    mappingName.setColour (juce::Label::textColourId, peln::ui::mutableTheme().accent);

    loadButton.setButtonText ("Load Scala" + juce::String::charToString (0x2026));
    loadButton.setTitle ("Load a Scala scale");
    loadButton.setTooltip ("Load a Scala scale (.scl), with a keyboard mapping (.kbm) chosen beside it when wanted: "
                           "every key plays the scale's pitch. The scale is saved with the session.");
    loadButton.onClick = [this] { choose(); };

    equalButton.setButtonText ("12-TET");
    equalButton.setTitle ("Equal temperament");
    equalButton.setTooltip ("Back to equal temperament, A4 = 440 Hz.");
    // An empty tuning is one that is not set, which show() presents as equal temperament.
    equalButton.onClick = [this] { useTuning ({}, "Equal temperament"); };

    // The list's type is spelled out because pointers to different component classes give the
    // compiler no common type to deduce.
    for (auto* child : std::initializer_list<juce::Component*>{ &caption, &scaleName, &loadButton, &equalButton })
        addAndMakeVisible (*child);
    // Added hidden; show() makes it visible when a mapping is in use.
    addChildComponent (mappingName);
    show();
}

void TuningRow::show()
{
    const auto tuning = instance.getState().getMicrotuning();
    // On the first call an unset tuning already equals the default in shown, but the label is
    // still empty, so the row is filled all the same.
    if (tuning == shown && scaleName.getText().isNotEmpty())
        return;

    shown = tuning;
    const auto name =
        tuning.isSet() ? (tuning.name.isNotEmpty() ? tuning.name : juce::String ("Scala scale")) : equalTemperament;
    scaleName.setText (name, juce::dontSendNotification);
    scaleName.setTooltip (tuning.isSet() ? tuning.scale.upToFirstOccurrenceOf ("\n", false, false).trim()
                                         : juce::String());
    equalButton.setEnabled (tuning.isSet());

    // A mapping changes which key plays which degree, so it shows beside the scale's name.
    const auto mapped = tuning.isSet() && tuning.mapping.isNotEmpty();
    mappingName.setText (mapped ? "+ " + mappingTitle (tuning.mapping) : juce::String(), juce::dontSendNotification);
    const auto comments = mapped ? mappingComments (tuning.mapping) : juce::String();
    mappingName.setTooltip (mapped ? "Keys mapped to the scale's degrees by " + mappingTitle (tuning.mapping) +
                                         (comments.isNotEmpty() ? ": " + comments : juce::String()) + "."
                                   : juce::String());
    mappingName.setVisible (mapped);
    // The layout depends on both texts and on whether the mapping shows, so it is redone after
    // they are set; the row's own size has not changed and would not trigger it.
    resized();
}

juce::Result TuningRow::load (const juce::File& scale, const juce::File& mapping)
{
    Microtuning tuning;
    const auto result = Microtuning::fromFiles (scale, mapping, tuning);

    // A failure is both shown in a dialog and returned, and the tuning in use stays as it was.
    if (result.failed())
        openDialog ("Load Scala", result.getErrorMessage(), { "OK" }, std::nullopt, nullptr);
    else
        useTuning (tuning, "Load scale");

    return result;
}

void TuningRow::useTuning (const Microtuning& tuning, const juce::String& stepName)
{
    // The step captures the tuning by value, so it does not depend on the caller's object.
    instance.getHistory().perform (
        stepName, [this, tuning] { instance.getState().setMicrotuning (tuning, juce::sendNotification); });
    // Returns early if a listener to the notification has already brought the row up to date.
    show();
}

void TuningRow::choose()
{
    // Held in a member because the chooser has to stay alive after this function returns, until
    // the user answers.
    chooser =
        std::make_unique<juce::FileChooser> ("Load a Scala scale, and a keyboard mapping with it when wanted",
                                             UserSettings::scaleStartFolder (UserSettings::read (UserSettings::file())),
                                             "*.scl;*.kbm");

    const auto chooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::canSelectMultipleItems;
    peln::ui::launchOver (*chooser,
                          *this,
                          chooserFlags,
                          [weakThis = juce::WeakReference<TuningRow> (this)] (const juce::FileChooser& chosen)
                          {
                              // The row may have been destroyed while the chooser was open; the
                              // weak reference is then null.
                              if (weakThis != nullptr)
                                  weakThis->filesChosen (chosen.getResults());
                          });
}

void TuningRow::filesChosen (const juce::Array<juce::File>& files)
{
    // A cancelled chooser gives an empty list, and the remembered folder stays as it was.
    if (files.isEmpty())
        return;

    // The next chooser opens where this one found its files, whether they load or not.
    auto saved = UserSettings::read (UserSettings::file());
    // Only the folder is altered in the settings just read, so writing them back keeps the others.
    saved.scaleFolder = files.getFirst().getParentDirectory();
    UserSettings::write (saved, UserSettings::file());

    juce::File scale, mapping;
    // Whatever is not a .kbm counts as the scale, and the last file of each kind wins: a.scl,
    // b.scl and keys.kbm load b.scl with keys.kbm.
    for (const auto& file : files)
        (file.hasFileExtension ("kbm") ? mapping : scale) = file;

    if (scale == juce::File())
    {
        openDialog ("Load Scala", "Choose a scale (.scl) with the keyboard mapping.", { "OK" }, std::nullopt, nullptr);
        return;
    }

    // With no mapping picked, an empty file is passed for it.
    load (scale, mapping);
}

void TuningRow::resized()
{
    auto area = getLocalBounds();
    // The caption, the buttons and their gaps take 288 pixels, so a row of 500 leaves 212 for the
    // names.
    caption.setBounds (area.removeFromLeft (92));
    equalButton.setBounds (area.removeFromRight (64));
    area.removeFromRight (6);
    loadButton.setBounds (area.removeFromRight (120));
    area.removeFromRight (6);
    // The mapping's name right after the scale's. When both do not fit, the scale's
    // name gives way, down to a third of the row: its tooltip holds the whole name.
    if (mappingName.isVisible())
    {
        const auto widthOf = [] (const juce::Label& label)
        {
            return juce::roundToInt (peln::ui::textWidth (label.getFont(), label.getText())) +
                   label.getBorderSize().getLeftAndRight() + 2;
        };
        // With 300 pixels left, a scale name wanting 250 and a mapping wanting 120, the scale's
        // floor is 100, the mapping gets its 120 and the scale the remaining 180. A mapping
        // wanting 260 would be cut to 200.
        const auto scaleAtLeast = std::min (widthOf (scaleName), area.getWidth() / 3);
        const auto mappingWidth = std::min (widthOf (mappingName), area.getWidth() - scaleAtLeast);
        scaleName.setBounds (area.removeFromLeft (std::min (widthOf (scaleName), area.getWidth() - mappingWidth)));
        mappingName.setBounds (area.removeFromLeft (mappingWidth));
        return;
    }
    // Without a mapping the scale's name takes all the space that is left.
    scaleName.setBounds (area);
}
