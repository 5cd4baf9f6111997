#include "standalone/StandaloneWindow.h"
#include "userfiles/UserSettings.h"

#include <dlfcn.h>
#include <iostream>

namespace
{
// libjack writes to standard error whenever it finds no server, the usual case on
// a desktop without JACK. Its messages are silenced before the framework looks
// for one; the app's window says itself when no output is open.
void quietenJack()
{
    for (const auto* library : { "libjack.so.0", "libjack.so" })
    {
        if (auto* jack = dlopen (library, RTLD_LAZY))
        {
            using SetMessageFunction = void (*) (void (*) (const char*));
            for (const auto* setter : { "jack_set_error_function", "jack_set_info_function" })
                if (auto* set = reinterpret_cast<SetMessageFunction> (dlsym (jack, setter)))
                    set ([] (const char*) {});
            return; // left open: the framework opens the same library
        }
    }
}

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
        // Without a display the framework has no screen to put a window on.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
            std::cerr << JucePlugin_Name " needs a graphical display: "
                      << (display.isEmpty() ? juce::String ("DISPLAY is not set")
                                            : "cannot open the display DISPLAY names (\"" + display + "\")")
                      << ". Start it from a desktop session, or set DISPLAY to a running X server.\n";
            setApplicationReturnValue (1);
            quit();
            return;
        }

        quietenJack();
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
