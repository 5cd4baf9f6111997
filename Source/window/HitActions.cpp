/*
 * Turns a drag or a click on the last hit's picture into a WAV file. The constructor hooks the
 * view's callbacks to this object, which has to stay alive while the view can call them. Both
 * routes go through lastHitAsFile, which pairs the view's picture with the name pictureTaken
 * remembered for it. The drag renders at once into a temporary folder, the export once an
 * asynchronous chooser has answered.
 */
#include "window/HitActions.h"

#include "offline/NoteNames.h"
#include "ui/FileChoosers.h"
#include "userfiles/UserSettings.h"

HitActions::HitActions (Instance& model,
                        peln::ui::LastHitView& hitView,
                        juce::LookAndFeel& look,
                        peln::ui::OpenDialog opener,
                        std::function<juce::String()> soundName)
    : instance (model)
    , view (hitView)
    , menuLook (look)
    , openDialog (std::move (opener))
    , shownSoundName (std::move (soundName))
{
    view.setTitle ("Last hit");
    view.setTooltip ("The last note played. Drag it into a DAW track, a sampler or a folder as a WAV, "
                     "or click to export it.");
    view.onDragOut = [this] { dragOut(); };

    // Named as it sounded: tuned, "A0  55.0 Hz" for C1 three semitones down.
    view.describePitch = [] (const LastHit::Picture& hit)
    {
        const auto settings = InstanceState::soundOf (hit, {}).settings.value_or (Settings::Values{});
        // In cents: three semitones down with a fine tune of 20 gives -3 * 100 + 20 = -280.
        const auto cents = settings.tune * 100 + settings.fineTune;
        return offline::pitchName (hit.note, cents, hit.keys) + "  " +
               juce::String (offline::pitchInHertz (hit.note, cents, hit.keys), 1) + " Hz";
    };
    view.onClick = [this] { showMenu(); };
}

void HitActions::showMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&menuLook);
    menu.addItem ("Export WAV" + juce::String::charToString (0x2026), [this] { exportHit(); });
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (view));
}

void HitActions::pictureTaken()
{
    // The same hit shown again keeps its first name, even if the chooser has moved to another
    // sound since.
    if (const auto hit = view.getPicture().hit; hit != namedHit)
    {
        namedHit = hit;
        hitSoundName = shownSoundName();
    }
}

HitExport HitActions::lastHitAsFile() const
{
    const auto& hit = view.getPicture();
    // namedHit starts at 0, the number that stands for no hit, so equality alone would pick the
    // still unset hitSoundName before the first note.
    return { instance, hit, hit.hit > 0 && hit.hit == namedHit ? hitSoundName : shownSoundName() };
}

void HitActions::dragOut()
{
    const auto wav = lastHitAsFile();

    juce::File file;
    // Renders on this thread, so the file is complete before the drag begins.
    if (const auto result = wav.writeInto (instance.newTemporaryFolder(), file); result.failed())
    {
        openDialog ("Export WAV", result.getErrorMessage(), { "OK" }, std::nullopt, nullptr);
        return;
    }

    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, &view);
}

void HitActions::exportHit()
{
    // Built before the chooser opens and copied into its callback, so a note played meanwhile does
    // not change what is saved.
    const auto wav = lastHitAsFile();

    // A member, because the chooser has to outlive this function while it is open.
    exportChooser = std::make_unique<juce::FileChooser> (
        "Export the last hit",
        UserSettings::exportStartFolder (UserSettings::read (UserSettings::file())).getChildFile (wav.fileName()),
        "*.wav");

    const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting;
    peln::ui::launchOver (*exportChooser,
                          view,
                          chooserFlags,
                          [weakThis = juce::WeakReference<HitActions> (this), wav] (const auto& chooser)
                          {
                              const auto target = chooser.getResult();
                              // The answer may come after this object has gone, so weakThis is
                              // tested before any use; an empty file means the chooser was
                              // cancelled.
                              if (weakThis == nullptr || target == juce::File())
                                  return;

                              if (const auto result = wav.writeTo (target.withFileExtension ("wav")); result.failed())
                              {
                                  // The reason, and the chooser again for another place (the first button).
                                  weakThis->openDialog ("Export WAV",
                                                        result.getErrorMessage(),
                                                        { "Choose Another Place", "Cancel" },
                                                        std::nullopt,
                                                        [weakThis] (int button, const juce::String&)
                                                        {
                                                            // Starts over from lastHitAsFile, so a hit played
                                                            // since is the one exported then.
                                                            if (weakThis != nullptr && button == 1)
                                                                weakThis->exportHit();
                                                        });
                                  return;
                              }

                              // Read afresh, so settings saved while the chooser was open are kept
                              // and only the folder changes.
                              auto saved = UserSettings::read (UserSettings::file());
                              saved.exportFolder = target.getParentDirectory();
                              UserSettings::write (saved, UserSettings::file());
                          });
}
