#include "presets/UserPresets.h"
#include "standalone/DesktopSession.h"
#include "standalone/StandaloneWindow.h"
#include "userfiles/UserSettings.h"

#include <iostream>
#include <optional>

namespace
{
// The app's own settings file beside the one every instance shares. A file an
// earlier version left where the framework puts it by default moves there first,
// so an update keeps its audio setup and last sound.
std::unique_ptr<juce::PropertiesFile> openAppSettings()
{
    const auto file = UserSettings::standaloneAppFile();
    if (juce::SystemStats::getEnvironmentVariable (UserSettings::fileVariable, {}).isEmpty())
        UserSettings::moveEarlierFile (UserSettings::earlierStandaloneAppFile(), file);
    file.getParentDirectory().createDirectory();

    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return std::make_unique<juce::PropertiesFile> (file, options);
}
// The app's usage, with where its files are on this system and for this user.
juce::String usage()
{
    return juce::String ("usage: peln-rumo [--help] [--version]\n\n"
                         "The " JucePlugin_Name " Standalone app: the instrument in a window of its own, played "
                         "from its keyboard,\nthe computer's keys or a MIDI input (Options > Audio/MIDI "
                         "Settings...).\n\n"
                         "  -h, --help     show this text\n"
                         "  -V, --version  show the version\n\n"
                         "Settings: ") +
           UserSettings::file().getParentDirectory().getFullPathName() +
           "\nPresets:  " + UserPresets::folder().getFullPathName() + "\nTo render without a window, use rumo-render.";
}

// What the command line asks that needs no window: the exit status once it is
// answered, or nothing when the window should open.
std::optional<int> answerCommandLine (const juce::StringArray& arguments)
{
    for (const auto& argument : arguments)
    {
        if (argument == "--help" || argument == "-h")
        {
            std::cout << usage() << "\n";
            return 0;
        }
        if (argument == "--version" || argument == "-V")
        {
            std::cout << "peln-rumo " JucePlugin_VersionString " (" JucePlugin_Name ")\n";
            return 0;
        }
        if (argument.startsWith ("-"))
        {
            std::cerr << "peln-rumo: unknown option \"" << argument << "\" (see --help)\n";
            return 1;
        }
    }
    return std::nullopt;
}
} // namespace

// The Standalone app: the framework's, with the window above and its settings
// file where the user's other settings are.
class StandaloneApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        if (const auto answered = answerCommandLine (getCommandLineParameterArray()))
        {
            setApplicationReturnValue (*answered);
            quit();
            return;
        }

        // Without a display the framework has no screen to put a window on.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::cerr << JucePlugin_Name " needs a graphical display: " << DesktopSession::noDisplayReason() << "\n";
            setApplicationReturnValue (1);
            quit();
            return;
        }

        DesktopSession::quietenJack();
        settings = openAppSettings();
        window = std::make_unique<StandaloneWindow> (getApplicationName(), *settings);
        window->setVisible (true);
    }

    void shutdown() override
    {
        window = nullptr;
        if (settings != nullptr)
            settings->saveIfNeeded();
        settings = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        // A dialog still open is closed first; the quit comes back once it has gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
            return;
        }

        quit();
    }

private:
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<StandaloneWindow> window;
};

JUCE_CREATE_APPLICATION_DEFINE (StandaloneApp)
