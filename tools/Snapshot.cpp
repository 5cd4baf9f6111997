// rumo-snapshot: draws the plug-in's editor into a PNG, exactly as a host would
// show it, without a display.
//
//   rumo-snapshot OUTPUT.png [--program N] [--note NOTE] [--scale PERCENT] [--sound-panel] [--character-panel]
//                            [--tuning SCALE.scl [MAPPING.kbm]]
//
// --program selects a factory program first; --note plays a note for a third of
// a second so the meter shows a level and the last hit is drawn; --scale sets
// the window's scale; --sound-panel opens the sound panel, --character-panel the character panel; --tuning loads a
// Scala scale, with a keyboard mapping when one follows. The user's own presets and settings are left out, so the
// picture is the same on every machine.

#include "PluginEditor.h"
#include "presets/UserPresets.h"
#include "userfiles/UserSettings.h"

#include "PngFile.h"

#include <iostream>

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.isEmpty() || args[0].startsWith ("-"))
    {
        std::cerr << "usage: rumo-snapshot OUTPUT.png [--program N] [--note NOTE] [--scale PERCENT] [--sound-panel] "
                     "[--character-panel] [--tuning SCALE.scl [MAPPING.kbm]]\n";
        return 2;
    }

    const juce::TemporaryFile noUserFiles;
    setenv (UserPresets::folderVariable, noUserFiles.getFile().getFullPathName().toRawUTF8(), 1);
    setenv (UserSettings::fileVariable, noUserFiles.getFile().getFullPathName().toRawUTF8(), 1);

    RumoProcessor processor;
    processor.setPlayConfigDetails (0, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);

    if (const auto i = args.indexOf ("--program"); i > 0)
        processor.setCurrentProgram (args[i + 1].getIntValue());

    if (const auto i = args.indexOf ("--tuning"); i > 0)
    {
        const auto mapping = args[i + 2].endsWithIgnoreCase (".kbm")
                                 ? juce::File::getCurrentWorkingDirectory().getChildFile (args[i + 2])
                                 : juce::File();
        Microtuning tuning;
        auto result = Microtuning::fromFiles (
            juce::File::getCurrentWorkingDirectory().getChildFile (args[i + 1]), mapping, tuning);
        if (result.wasOk())
            result = processor.state.setMicrotuning (tuning, juce::dontSendNotification);
        if (result.failed())
        {
            std::cerr << "rumo-snapshot: " << result.getErrorMessage() << "\n";
            return 1;
        }
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& rumoEditor = dynamic_cast<RumoEditor&> (*editor);

    if (const auto i = args.indexOf ("--note"); i > 0)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, args[i + 1].getIntValue(), (juce::uint8) 110), 0);
        for (int block = 0; block < 32; ++block)
        {
            processor.processBlock (buffer, midi);
            midi.clear();
            if (block % 4 == 3)
                for (auto* child : rumoEditor.getChildren())
                    if (auto* meter = dynamic_cast<peln::ui::MeterComponent*> (child))
                        meter->tick();
        }
        rumoEditor.tick();
    }

    if (const auto i = args.indexOf ("--scale"); i > 0)
        rumoEditor.setWindowScale (args[i + 1].getIntValue());

    if (args.contains ("--sound-panel"))
        rumoEditor.setSoundPanelOpen (true);
    if (args.contains ("--character-panel"))
        rumoEditor.setCharacterPanelOpen (true);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    return savePng (image, args[0], "rumo-snapshot");
}
