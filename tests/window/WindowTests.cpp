#include "PluginEditor.h"
#include "helpers/EditorFixture.h"
#include "helpers/TestHelpers.h"
#include "standalone/AudioOutputs.h"
#include "standalone/DesktopSession.h"
#include "standalone/StandaloneWindow.h"
#include "state/Params.h"
#include "state/Settings.h"
#include "ui/LabeledKnob.h"
#include "userfiles/UserSettings.h"

#include <gtest/gtest.h>

#include "FrameworkXConnection.h"
#include "XErrors.h"
#include "XPointer.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// The tests run on their own thread while the main thread runs the message
// loop, as it does in an application: the window lives on the message thread,
// and the tests reach it through runOnMessageThread.

using testing_helpers::dialogOf;
using testing_helpers::keyboardOf;
using testing_helpers::knobOf;
using testing_helpers::numberOf;
using testing_helpers::presetBoxOf;
using testing_helpers::scaleButtonOf;

namespace
{
// The JACK server the Standalone windows look for: this run's alone, so that two
// runs on one machine never meet, and not running unless a test starts it.
const std::string& jackServerName()
{
    static const std::string name = "peln-rumo-window-tests-" + std::to_string (::getpid());
    return name;
}

template <typename Fn>
void runOnMessageThread (Fn&& fn)
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread (
        [] (void* context) -> void*
        {
            (*static_cast<Fn*> (context))();
            return nullptr;
        },
        &fn);
}

// Waits, with the message loop running, until the condition holds or the time
// (five seconds unless given) passes.
template <typename Condition>
bool waitFor (Condition&& condition, int milliseconds = 5000)
{
    for (int i = 0; i < milliseconds / 10; ++i)
    {
        bool met = false;
        runOnMessageThread ([&] { met = condition(); });
        if (met)
            return true;
        juce::Thread::sleep (10);
    }
    return false;
}

// Runs xdotool; a failure fails the test with what the tool printed. xdotool
// walks the window tree with the default X error handler, which ends it when a
// window goes away under it (BadWindow from X_QueryTree, another program's window
// closing on a busy machine): that is tried again.
void xdotool (const juce::String& arguments)
{
    const auto command = "xdotool " + arguments + " 2>&1";
    juce::String output;
    int status = 0;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        output.clear();
        auto* pipe = popen (command.toRawUTF8(), "r");
        ASSERT_NE (pipe, nullptr) << command;
        char line[512];
        while (fgets (line, sizeof (line), pipe) != nullptr)
            output << line;
        status = pclose (pipe);
        if (status == 0 || ! output.contains ("X Error of failed request"))
            break;
    }
    ASSERT_EQ (status, 0) << command << "\n" << output;
}

const juce::String windowTitle ("PELN RUMO window test");

// The editor in a real desktop window, as a host shows it.
struct WindowFixture : ::testing::Test
{
    std::unique_ptr<RumoProcessor> processor = testing_helpers::makePreparedProcessor();
    std::unique_ptr<juce::DocumentWindow> window;
    RumoEditor* editor = nullptr;
    juce::Rectangle<int> editorSize;

    void SetUp() override
    {
        runOnMessageThread (
            [this]
            {
                // The window goes on the desktop at its final place and size. Made there
                // first and resized after, it can take back its first, smallest size when
                // X reports that size late on a busy machine, and the editor with it.
                window = std::make_unique<juce::DocumentWindow> (windowTitle, juce::Colours::black, 0, false);
                window->setUsingNativeTitleBar (true);
                editor = dynamic_cast<RumoEditor*> (processor->createEditor());
                editorSize = editor->getLocalBounds();
                window->setContentNonOwned (editor, true);
                window->setTopLeftPosition (40, 40);
                window->addToDesktop();
                window->setVisible (true);
                window->toFront (true);
            });

        ASSERT_TRUE (waitFor ([this] { return editor->isShowing(); }));

        // On a busy machine the window manager can focus a new window after the test
        // did, and the framework, which learns of focus from X's focus events, then
        // misses the last change: activating again sends them again.
        bool active = false;
        for (int attempt = 0; attempt < 3 && ! active; ++attempt)
        {
            activate();
            active = waitFor ([this] { return window->isActiveWindow(); }, 3000);
        }
        ASSERT_TRUE (active) << "the window is active";
        ASSERT_TRUE (waitFor ([this] { return editor->getLocalBounds() == editorSize; }))
            << "the editor keeps its size on the desktop";

        // A button an earlier test left held turns this test's clicks into drags: said here,
        // where it began.
        if (buttonsTheXServerHolds() != 0 || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            std::cerr << "A button is held as the test starts: " << pointerState() << std::endl;
    }

    void TearDown() override
    {
        runOnMessageThread (
            [this]
            {
                window->clearContentComponent();
                processor->editorBeingDeleted (editor);
                delete editor;
                window.reset();

                // Its parameter tree's timer runs on the message thread: gone there, the
                // processor cannot go while the timer's callback runs.
                processor.reset();
            });
    }

    // The window manager's focus events can arrive after the window is active and
    // hand the focus back to the window: take it until it stays a moment.
    bool keyboardHoldsFocus()
    {
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            runOnMessageThread ([this] { keyboardOf (*editor).grabKeyboardFocus(); });
            if (waitFor ([this] { return keyboardOf (*editor).hasKeyboardFocus (false); }) &&
                ! waitFor ([this] { return ! keyboardOf (*editor).hasKeyboardFocus (false); }, 300))
                return true;
        }
        return false;
    }

    // A point of a component, counted from the window's own corner. The pointer is
    // moved relative to the window as X has it: where the window manager put the
    // window on the screen is news the framework can learn late on a busy machine,
    // and a screen point worked out from its stale position misses by the title bar.
    juce::Point<int> inWindow (juce::Component& component, juce::Point<int> local)
    {
        juce::Point<int> point;
        runOnMessageThread ([&] { point = window->getLocalPoint (&component, local); });
        return point;
    }

    // A control's menu, from a right click at a point of the window and its keys:
    // the item'th from the top, chosen once done says so.
    bool chooseFromMenu (juce::Point<int> at, int item, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            // From beside the control: a move to where the pointer already is never ends.
            movePointerTo (at.translated (0, -30));
            movePointerTo (at);
            xdotool ("click 3");
            // Keys pressed with no menu open would go to the control.
            if (! waitFor ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; },
                           2000))
            {
                std::cerr << "The menu, try " << attempt + 1 << ": not open; " << pointerState() << std::endl;
                continue;
            }
            juce::Thread::sleep (300);
            juce::String keys ("key");
            for (int i = 0; i < item; ++i)
                keys << " Down";
            xdotool (keys + " Return");
            if (waitFor (done, 2000))
                return true;
            std::cerr << "The menu, try " << attempt + 1 << ": item " << item << " not chosen; " << pointerState()
                      << std::endl;
            runOnMessageThread ([] { juce::PopupMenu::dismissAllActiveMenus(); });
        }
        return false;
    }

    void movePointerTo (juce::Point<int> pointInWindow)
    {
        xdotool ("mousemove --sync --window " + windowId() + " " + juce::String (pointInWindow.x) + " " +
                 juce::String (pointInWindow.y));
    }

    // The window's X id: a search by its name would walk every window on the display.
    juce::String windowId()
    {
        juce::String id;
        runOnMessageThread (
            [&] { id = juce::String (reinterpret_cast<juce::pointer_sized_uint> (window->getWindowHandle())); });
        return id;
    }

    // Presses a key of the on-screen keyboard with the mouse and holds it. The pointer
    // arrives first and the press a moment later, as a hand does; a press the busy
    // window missed is pressed again.
    bool pressKeyWithTheMouse (int note)
    {
        auto& keyboard = keyboardOf (*editor);
        juce::Point<int> local;
        runOnMessageThread (
            [&] {
                local = { juce::roundToInt (keyboard.getKeyStartPosition (note)) + 10, keyboard.getHeight() - 5 };
            });
        const auto target = inWindow (keyboard, local);

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            movePointerTo (target);
            juce::Thread::sleep (100);
            xdotool ("mousedown 1");
            if (waitFor ([&] { return processor->keyboardState.isNoteOn (1, note); }, 1500))
                return true;
            xdotool ("mouseup 1");
            juce::Thread::sleep (200);
        }
        return false;
    }

    // The pointer's buttons as the X server and the framework each hold them, and what
    // the framework has under the pointer: a release one of them missed sets them apart.
    juce::String pointerState()
    {
        bool leftDown = false;
        bool dragging = false;
        juce::String under ("nothing");
        runOnMessageThread (
            [&]
            {
                const auto source = juce::Desktop::getInstance().getMainMouseSource();
                leftDown = juce::ModifierKeys::currentModifiers.isLeftButtonDown();
                dragging = source.isDragging();
                if (auto* component = source.getComponentUnderMouse())
                    under = component->getName().isNotEmpty() ? component->getName()
                                                              : juce::String (typeid (*component).name());
            });
        return "X holds the buttons 0x" + juce::String::toHexString (static_cast<int> (buttonsTheXServerHolds())) +
               "; the framework has the left button " + (leftDown ? "down" : "up") + (dragging ? ", dragging" : "") +
               ", under the pointer: " + under + "; " + whoHoldsThePointer();
    }

    // Activated and given the input focus, which X sends key presses to.
    void activate()
    {
        const auto id = windowId();
        xdotool ("windowactivate --sync " + id + " windowfocus --sync " + id);
    }
};

// Over the whole editor and drawing nothing: any repaint of any part paints it too.
struct PaintCounter : juce::Component
{
    explicit PaintCounter (juce::Component& editorToCover)
        : editor (editorToCover)
    {
        runOnMessageThread (
            [this]
            {
                setInterceptsMouseClicks (false, false);
                editor.addAndMakeVisible (*this);
                setBounds (editor.getLocalBounds());
            });
    }
    ~PaintCounter() override
    {
        runOnMessageThread ([this] { editor.removeChildComponent (this); });
    }

    void paint (juce::Graphics&) override { ++paints; }

    int paintsOver (int milliseconds)
    {
        paints = 0;
        juce::Thread::sleep (milliseconds);
        return paints.load();
    }

    juce::Component& editor;
    std::atomic<int> paints{ 0 };
};

// Every element of the accessibility tree below a handler, depth first.
void collect (const juce::AccessibilityHandler& handler, std::vector<const juce::AccessibilityHandler*>& all)
{
    for (const auto* child : handler.getChildren())
    {
        all.push_back (child);
        collect (*child, all);
    }
}

// The framework hands out the element's component as const; asking for a tooltip changes nothing.
juce::String tooltipOf (const juce::Component& component)
{
    auto* client = dynamic_cast<const juce::TooltipClient*> (&component);
    return client != nullptr ? const_cast<juce::TooltipClient*> (client)->getTooltip() : juce::String();
}

// The first component of a type in a component's tree, depth first.
template <typename Type>
Type* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* found = findChild<Type> (*child))
            return found;
    }
    return nullptr;
}

// Whether an outline runs along the top edge of `area` in one picture and not the
// other: the rows from `above` pixels over its top to `below` under it differ
// across the width, less its rounded corners.
bool outlinedAlongTop (
    const juce::Image& focused, const juce::Image& elsewhere, juce::Rectangle<int> area, int above, int below)
{
    int changed = 0;
    for (int x = area.getX() + 6; x < area.getRight() - 6; ++x)
        for (int y = area.getY() - above; y <= area.getY() + below; ++y)
            changed += focused.getPixelAt (x, y) != elsewhere.getPixelAt (x, y) ? 1 : 0;
    return changed >= area.getWidth() - 12;
}

// The Standalone window's Options button, in its title bar.
juce::TextButton* optionsButtonOf (juce::Component& window)
{
    for (auto* child : window.getChildren())
        if (auto* options = dynamic_cast<juce::TextButton*> (child);
            options != nullptr && options->getButtonText() == "Options")
            return options;
    return nullptr;
}

bool isInteractive (juce::AccessibilityRole role)
{
    using Role = juce::AccessibilityRole;
    return role == Role::button || role == Role::toggleButton || role == Role::comboBox || role == Role::slider ||
           role == Role::editableText;
}
} // namespace

TEST_F (WindowFixture, ComputerKeysPlayTheFrameworksMapping)
{
    // X sends key presses to the window with the input focus; make sure it is ours.
    activate();
    ASSERT_TRUE (keyboardHoldsFocus());

    const std::pair<const char*, int> keys[] = { { "a", 72 }, { "w", 73 }, { "l", 86 }, { "semicolon", 88 } };

    for (const auto& [key, note] : keys)
    {
        xdotool (juce::String ("keydown ") + key);
        EXPECT_TRUE (waitFor ([&] { return processor->keyboardState.isNoteOn (1, note); })) << key;
        xdotool (juce::String ("keyup ") + key);
        EXPECT_TRUE (waitFor ([&] { return ! processor->keyboardState.isNoteOn (1, note); })) << key;
    }
}

TEST_F (WindowFixture, ClickedKeySoundsInTheNextBlock)
{
    ASSERT_TRUE (pressKeyWithTheMouse (48));

    const auto out = testing_helpers::render (*processor, {}, 2048);
    EXPECT_GT (out.getMagnitude (0, 2048), 0.05f);

    xdotool ("mouseup 1");
    EXPECT_TRUE (waitFor ([this] { return ! processor->keyboardState.isNoteOn (1, 48); })) << pointerState();
}

// The framework's painting reads X's socket and leaves the other events it read in
// Xlib's queue: a release read that way, with nothing coming after it, still lifts
// the key at once.
TEST_F (WindowFixture, AReleaseLeftInXlibsQueueLiftsTheKeyAtOnce)
{
    PaintCounter counter (*editor);
    ASSERT_TRUE (pressKeyWithTheMouse (48));
    // Once the pressed key is drawn nothing more comes from X to take the release out.
    ASSERT_TRUE (waitFor ([&] { return counter.paintsOver (300) == 0; }, 10000)) << "the window comes to rest";

    runOnMessageThread (
        [&]
        {
            xdotool ("mouseup 1");
            readTheFrameworksXConnection();
        });
    EXPECT_TRUE (waitFor ([this] { return ! processor->keyboardState.isNoteOn (1, 48); }, 1000)) << pointerState();
}

TEST_F (WindowFixture, AtTwiceTheSizeAKnobDragIsOneStepThatCtrlZUndoes)
{
    // The size menu, driven by its keys: the fifth item is 200 %.
    const auto scaleButton = inWindow (scaleButtonOf (*editor), { 10, 8 });
    const auto chosen = [&]
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            movePointerTo (scaleButton);
            xdotool ("click 1");
            const auto menuOpened =
                waitFor ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; });
            juce::Thread::sleep (300);
            xdotool ("key Down Down Down Down Down Return");
            if (waitFor ([this] { return editor->getWidth() == 1440 && editor->isShowing(); }, 2000))
                return true;
            std::cerr << "The size menu, try " << attempt + 1 << ": " << (menuOpened ? "opened" : "never opened")
                      << ", 200 % not chosen; " << pointerState() << std::endl;
            xdotool ("key Escape");
        }
        return false;
    };
    ASSERT_TRUE (chosen());

    // The knob's centre, wherever the scaled window put it.
    auto& knob = knobOf (*editor, Params::sweep);
    const auto from = inWindow (knob, { 43, 50 });
    const auto before = testing_helpers::plainValue (*processor, Params::sweep);
    movePointerTo (from);
    xdotool ("mousedown 1");
    for (int step = 1; step <= 8; ++step)
        movePointerTo (from.translated (0, -10 * step));
    xdotool ("mouseup 1");

    ASSERT_TRUE (waitFor (
        [&] { return ! std::equal_to<float>() (testing_helpers::plainValue (*processor, Params::sweep), before); }));
    // The step is taken when the drag ends, once the window has seen the release.
    EXPECT_TRUE (waitFor ([&] { return processor->instance.getHistory().getNumSteps() == 1; })) << "one drag, one step";
    juce::Thread::sleep (100);
    EXPECT_EQ (processor->instance.getHistory().getNumSteps(), 1) << "one drag, one step";

    xdotool ("key ctrl+z");
    EXPECT_TRUE (waitFor (
        [&] { return std::equal_to<float>() (testing_helpers::plainValue (*processor, Params::sweep), before); }));

    // The next window opens at the usual size again.
    runOnMessageThread ([this] { editor->setWindowScale (100); });
}

// A controller learnt from the knob's menu moves the knob only once it has passed
// the knob's value: Drive's 45 % sits at 57.15 of the controller's 0 to 127.
TEST_F (WindowFixture, ALearntControllerMovesItsKnobOnlyOnceItPassedTheKnobsValue)
{
    constexpr int drive = 5, controller = 20;
    auto& knob = knobOf (*editor, Params::drive);
    auto& midiLearn = processor->instance.getMidiLearn();
    const auto centre = inWindow (knob, { 43, 50 });

    const auto choose = [&] (int item, const std::function<bool()>& done)
    { return chooseFromMenu (centre, item, done); };

    // The test's thread plays the blocks, as a host's audio thread would; a step is
    // seen once the window has taken what the block brought.
    const auto play = [&] (int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        juce::AudioBuffer<float> block (2, 256);
        processor->processBlock (block, midi);
        return waitFor ([&] { return ! midiLearn.getInbox().holds (controller); });
    };
    const auto knobValue = [&]
    {
        double value = 0.0;
        runOnMessageThread ([&] { value = knob.slider.getValue(); });
        return value;
    };

    ASSERT_TRUE (choose (1, [&] { return midiLearn.learning() == drive; })) << "Learn MIDI controller";
    ASSERT_TRUE (play (10));
    ASSERT_TRUE (waitFor ([&] { return midiLearn.getBindings().controllerOf[drive] == controller; }));

    const struct
    {
        int value;
        double knob;
        const char* what;
    } steps[]{
        { 30, 0.45, "far below the knob: it stays" },
        { 50, 0.45, "nearer, still below" },
        { 70, 70.0 / 127.0, "passed it: picked up" },
        { 40, 40.0 / 127.0, "then it follows" },
    };
    for (const auto& step : steps)
    {
        ASSERT_TRUE (play (step.value));
        EXPECT_NEAR (knobValue(), step.knob, 1.0e-4) << step.what;
        EXPECT_NEAR (testing_helpers::plainValue (*processor, Params::drive), step.knob, 1.0e-4) << step.what;
    }

    juce::String tip;
    runOnMessageThread ([&] { tip = tooltipOf (knob.slider); });
    EXPECT_TRUE (tip.contains ("CC 20")) << tip;

    // At rest, the run of moves is one step, which Ctrl+Z undoes.
    ASSERT_TRUE (waitFor ([&] { return processor->instance.getHistory().getNumSteps() == 1; }));
    activate();
    xdotool ("key ctrl+z");
    EXPECT_TRUE (waitFor ([&] { return std::abs (knobValue() - 0.45) < 1.0e-4; }));

    ASSERT_TRUE (choose (2, [&] { return ! midiLearn.getBindings().any(); })) << "Forget";
    const auto forgotten = knobValue(); // a menu that missed its keys leaves them to the knob
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, 100), 0);
    juce::AudioBuffer<float> block (2, 256);
    processor->processBlock (block, midi);
    runOnMessageThread ([&] { midiLearn.look(); });
    EXPECT_EQ (knobValue(), forgotten) << "forgotten, the controller moves nothing";
}

// The same for a setting of the sound panel: Tune's -24 to 24 st over the
// controller put its 0 at 63.5, and 70 is 26.5 of its 48 steps, +2 st.
TEST_F (WindowFixture, ALearntControllerMovesASettingsBarOnlyOnceItPassedItsValue)
{
    constexpr int controller = 21;
    runOnMessageThread ([this] { editor->setSoundPanelOpen (true); });
    SettingNumber* tune = nullptr;
    for (const auto& control : editor->getSettingsBand().getControls())
        if (juce::String (control->getSpec().property) == Settings::tuneProperty)
            tune = dynamic_cast<SettingNumber*> (control.get());
    ASSERT_NE (tune, nullptr);
    ASSERT_TRUE (waitFor ([&] { return tune->slider.isShowing(); }));
    const auto target = ControllerBindings::targetOfSetting (tune->getSpec());
    auto& midiLearn = processor->instance.getMidiLearn();
    const auto centre = inWindow (tune->slider, tune->slider.getLocalBounds().getCentre());

    const auto play = [&] (int value)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        juce::AudioBuffer<float> block (2, 256);
        processor->processBlock (block, midi);
        return waitFor ([&] { return ! midiLearn.getInbox().holds (controller); });
    };
    const auto shown = [&]
    {
        double value = 0.0;
        runOnMessageThread ([&] { value = tune->slider.getValue(); });
        return value;
    };

    ASSERT_TRUE (chooseFromMenu (centre, 1, [&] { return midiLearn.learning() == target; })) << "Learn";
    ASSERT_TRUE (play (10));
    ASSERT_TRUE (waitFor ([&] { return midiLearn.getBindings().toText() == "tune:21"; }));

    const struct
    {
        int value, semitones;
        const char* what;
    } steps[]{
        { 30, 0, "far below the setting: it stays" },
        { 50, 0, "nearer, still below" },
        { 70, 2, "passed it: picked up" },
        { 40, -9, "then it follows: 15.1 of 48" },
    };
    for (const auto& step : steps)
    {
        ASSERT_TRUE (play (step.value));
        // The bar follows the instance on the window's timer.
        EXPECT_TRUE (waitFor ([&] { return juce::roundToInt (shown()) == step.semitones; })) << step.what;
        EXPECT_EQ (processor->state.getSettings().tune, step.semitones) << step.what;
    }

    juce::String tip;
    runOnMessageThread ([&] { tip = tooltipOf (tune->slider); });
    EXPECT_TRUE (tip.contains ("CC 21")) << tip;

    // At rest, the run of moves is one step, which Ctrl+Z undoes.
    ASSERT_TRUE (waitFor ([&] { return processor->instance.getHistory().getNumSteps() == 1; }));
    activate();
    xdotool ("key ctrl+z");
    EXPECT_TRUE (waitFor ([&] { return processor->state.getSettings().tune == 0 && shown() == 0.0; }));

    ASSERT_TRUE (chooseFromMenu (centre, 2, [&] { return ! midiLearn.getBindings().any(); })) << "Forget";
}

int main (int argc, char** argv)
{
    ::setenv ("JACK_DEFAULT_SERVER", jackServerName().c_str(), 1);
    const juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    juce::Desktop::getInstance().getDisplays(); // the framework opens the display and sets its handler
    reportXErrorsInsteadOfExiting();
    // As the app does: the windows look for a JACK server, and libjack would print when none runs.
    DesktopSession::quietenJack();

    int result = 1;
    std::thread tests (
        [&]
        {
            result = RUN_ALL_TESTS();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });

    juce::MessageManager::getInstance()->runDispatchLoop();
    tests.join();
    return result;
}

// Assistive technology sees the window only once it is on the desktop.
TEST_F (WindowFixture, TheAccessibilityTreeNamesEveryControlWithItsValue)
{
    runOnMessageThread (
        [this]
        {
            testing_helpers::setPlainValue (*processor, Params::tone, 900.0f);

            // The tree hangs from the desktop window, as a screen reader finds it;
            // every control in it has a title and a tooltip.
            const auto interactiveControls = [this]
            {
                std::vector<const juce::AccessibilityHandler*> all;
                collect (*window->getAccessibilityHandler(), all);

                int interactive = 0;
                for (const auto* element : all)
                {
                    if (! isInteractive (element->getRole()))
                        continue;

                    ++interactive;
                    EXPECT_TRUE (element->getTitle().isNotEmpty())
                        << "an element of role " << static_cast<int> (element->getRole()) << " has no title";
                    EXPECT_TRUE (tooltipOf (element->getComponent()).isNotEmpty())
                        << element->getTitle() << " has no tooltip";
                }
                return interactive;
            };
            ASSERT_NE (window->getAccessibilityHandler(), nullptr);
            EXPECT_EQ (interactiveControls(), 17) << "the chooser and its two arrows, the scale, seven knobs, two "
                                                     "settings, the sound and character panels' buttons, the "
                                                     "keyboard's two arrows";

            // The open sound panel adds a control per setting it holds and the scale's load button (equal
            // temperament's is off until a scale is loaded), each setting showing its value as the setting does.
            const auto inSoundPanel =
                std::count_if (Settings::specs().begin(),
                               Settings::specs().end(),
                               [] (const Settings::Spec& spec) { return spec.place == Settings::Place::panel; });
            editor->setSoundPanelOpen (true);
            EXPECT_EQ (interactiveControls(), 17 + static_cast<int> (inSoundPanel) + 1);
            auto& tune = numberOf (*editor, "Tune").slider;
            tune.setValue (-3.0, juce::sendNotificationSync);
            ASSERT_NE (tune.getAccessibilityHandler(), nullptr);
            EXPECT_EQ (tune.getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "-3 st");
            EXPECT_EQ (processor->state.getSettings().tune, -3);
            editor->setSoundPanelOpen (false);

            for (size_t i = 0; i < Params::numParams; ++i)
            {
                const auto& spec = Params::specs()[i];
                auto& slider = knobOf (*editor, spec.id).slider;
                auto* handler = slider.getAccessibilityHandler();
                ASSERT_NE (handler, nullptr);
                EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
                EXPECT_EQ (handler->getTitle(), juce::String (spec.name));
                EXPECT_EQ (handler->getDescription(), juce::String (spec.help));
                ASSERT_NE (handler->getValueInterface(), nullptr);
                EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(),
                           processor->parameters.getParameter (spec.id)->getCurrentValueAsText())
                    << spec.id;
                EXPECT_TRUE (slider.getTooltip().contains (handler->getValueInterface()->getCurrentValueAsString()));
            }
        });
}

TEST_F (WindowFixture, WithTheKeysAloneAPresetIsSavedAndDecayChangedAndUndone)
{
    activate();
    runOnMessageThread ([this] { editor->grabKeyboardFocus(); });

    // Tab first reaches the chooser; Return opens its list, whose last item saves:
    // Up from the first wraps round to it.
    xdotool ("key Tab");
    ASSERT_TRUE (waitFor ([this] { return presetBoxOf (*editor).hasKeyboardFocus (false); }));
    // The list's window takes the keys once X has mapped it; a press that came too
    // early is lost, and the list is opened again.
    const auto saveFromTheList = [this]
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            xdotool ("key Return");
            waitFor ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; });
            juce::Thread::sleep (200);
            xdotool ("key Up Return");
            if (waitFor ([this] { return dialogOf (*editor) != nullptr; }, 2000))
                return true;
            xdotool ("key Escape");
            runOnMessageThread ([this] { presetBoxOf (*editor).grabKeyboardFocus(); });
        }
        return false;
    };
    ASSERT_TRUE (saveFromTheList());

    // The dialog's name field has the typing focus: the name goes straight in.
    juce::Thread::sleep (200);
    xdotool ("type --delay 20 'Keys Only'");
    xdotool ("key Return");
    const auto saved = juce::File (juce::SystemStats::getEnvironmentVariable ("PELN_RUMO_PRESET_DIR", {}))
                           .getChildFile ("Keys Only.rumopreset");
    EXPECT_TRUE (waitFor ([&] { return saved.existsAsFile(); })) << saved.getFullPathName();

    // Six more Tabs: the arrows, the scale, Sweep, Punch, then Decay.
    runOnMessageThread ([this] { presetBoxOf (*editor).grabKeyboardFocus(); });
    xdotool ("key Tab Tab Tab Tab Tab Tab");
    auto& decay = knobOf (*editor, Params::decay).slider;
    ASSERT_TRUE (waitFor ([&] { return decay.hasKeyboardFocus (false); }));

    const auto before = testing_helpers::plainValue (*processor, Params::decay);
    xdotool ("key Up Up Up");
    ASSERT_TRUE (waitFor ([&] { return testing_helpers::plainValue (*processor, Params::decay) > before; }));
    float afterTwo = 0.0f;
    runOnMessageThread (
        [&]
        {
            afterTwo = static_cast<float> (decay.proportionOfLengthToValue (decay.valueToProportionOfLength (before) +
                                                                            2.0 * peln::ui::KnobSlider::step));
        });

    const auto chooserText = [this]
    {
        juce::String text;
        runOnMessageThread ([&] { text = presetBoxOf (*editor).getText(); });
        return text;
    };
    EXPECT_TRUE (waitFor ([&] { return chooserText() == juce::String ("Keys Only") + PresetBar::editedMark; }))
        << chooserText();

    xdotool ("key ctrl+z");
    EXPECT_TRUE (waitFor (
        [&] { return std::abs (testing_helpers::plainValue (*processor, Params::decay) - afterTwo) < 1.0e-4f; }))
        << "one key, one undo step";

    // Undone back to what the preset set, the chooser names it plainly again.
    xdotool ("key ctrl+z ctrl+z");
    EXPECT_TRUE (waitFor ([&] { return chooserText() == "Keys Only"; })) << chooserText();
    saved.deleteFile();
}

// The outline goes from button to button over the dialog: the row just above a
// button changes as the focus comes to it.
TEST_F (WindowFixture, TheDialogsButtonsShowTheFocusOutline)
{
    runOnMessageThread ([this]
                        { presetBoxOf (*editor).setSelectedId (PresetBar::savePresetId, juce::sendNotificationSync); });
    ASSERT_TRUE (waitFor ([this] { return dialogOf (*editor) != nullptr; }));

    const auto pictureWithFocusOn = [this] (int index)
    {
        runOnMessageThread ([&] { dialogOf (*editor)->getButton (index).grabKeyboardFocus(); });
        EXPECT_TRUE (waitFor ([&] { return dialogOf (*editor)->getButton (index).hasKeyboardFocus (false); }));
        juce::Image picture;
        runOnMessageThread ([&] { picture = editor->createComponentSnapshot (editor->getLocalBounds()); });
        return picture;
    };
    const auto focused = pictureWithFocusOn (0);
    const auto elsewhere = pictureWithFocusOn (1);

    bool outlined = false;
    runOnMessageThread (
        [&]
        {
            auto& button = dialogOf (*editor)->getButton (0);
            outlined =
                outlinedAlongTop (focused, elsewhere, editor->getLocalArea (&button, button.getLocalBounds()), 3, -1);
            dialogOf (*editor)->choose (dialogOf (*editor)->getNumButtons() - 1);
        });
    EXPECT_TRUE (outlined) << "an outline above the focused button";
}

// A control's tip shows once the pointer rests on it, from the window's own mouse
// events, and goes when the pointer moves on to a control without one.
TEST_F (WindowFixture, ATipShowsWhereThePointerRestsAndGoesWhenItMovesOn)
{
    Tooltips* tips = nullptr;
    runOnMessageThread (
        [&]
        {
            for (auto* child : editor->getChildren())
                if (auto* found = dynamic_cast<Tooltips*> (child))
                    tips = found;
        });
    ASSERT_NE (tips, nullptr);
    const auto tipShown = [&]
    {
        juce::String tip;
        runOnMessageThread ([&] { tip = tips->getTipShown(); });
        return tip;
    };

    auto& decay = knobOf (*editor, Params::decay).slider;
    movePointerTo (inWindow (decay, { 40, 30 }));
    movePointerTo (inWindow (decay, { 43, 32 }));
    EXPECT_TRUE (waitFor ([&] { return tipShown().startsWith (Params::find (Params::decay)->help); })) << tipShown();

    movePointerTo (inWindow (*editor, { 8, 8 })); // the window's own background
    EXPECT_TRUE (waitFor ([&] { return tipShown().isEmpty(); })) << tipShown();
}

// A knob's tip shows under the row of knobs, covering none of them, whether this
// window is the active one or another program's is.
TEST_F (WindowFixture, AKnobsTipLeavesEveryKnobClearAndShowsInAnInactiveWindowToo)
{
    Tooltips* tips = nullptr;
    runOnMessageThread (
        [&]
        {
            for (auto* child : editor->getChildren())
                if (auto* found = dynamic_cast<Tooltips*> (child))
                    tips = found;
        });
    ASSERT_NE (tips, nullptr);

    // Another program's window, activated: this one is not, and the process is not the foreground one.
    pid_t other = 0;
    const char* arguments[] = { "xmessage",           "-geometry",       "+1200+800", "-name",
                                "PELN other program", "another program", nullptr };
    ASSERT_EQ (::posix_spawnp (&other, "xmessage", nullptr, nullptr, const_cast<char**> (arguments), environ), 0);
    xdotool ("search --sync --classname 'PELN other program' windowactivate --sync");
    EXPECT_TRUE (waitFor ([this] { return ! window->isActiveWindow() && ! juce::Process::isForegroundProcess(); }));

    for (const auto* id : { Params::sweep, Params::decay, Params::volume })
    {
        auto& slider = knobOf (*editor, id).slider;
        movePointerTo (inWindow (slider, { 40, 30 }));
        movePointerTo (inWindow (slider, { 43, 32 }));
        EXPECT_TRUE (waitFor ([&] { return tips->getTipShown().isNotEmpty(); })) << id;

        runOnMessageThread (
            [&]
            {
                const auto tip = editor->getLocalArea (tips, tips->getLocalBounds());
                EXPECT_TRUE (editor->getLocalBounds().contains (tip)) << id;
                for (const auto& spec : Params::specs())
                    EXPECT_FALSE (tip.intersects (knobOf (*editor, spec.id).getBounds()))
                        << id << "'s tip " << tip.toString() << " covers " << spec.id;
            });
        movePointerTo (inWindow (*editor, { 8, 8 }));
        EXPECT_TRUE (waitFor ([&] { return tips->getTipShown().isEmpty(); }));
    }

    ::kill (other, SIGTERM);
    ::waitpid (other, nullptr, 0);
}

// A window at rest paints nothing: a host with several windows open pays only
// for what moves. A level on the meter repaints it; a new hit repaints its view.
TEST_F (WindowFixture, AWindowAtRestPaintsNothingAndWhatChangesRepaints)
{
    PaintCounter counter (*editor);
    xdotool ("mousemove 0 0"); // nothing under the pointer to highlight

    counter.paintsOver (1000); // the window's first paints
    EXPECT_EQ (counter.paintsOver (2000), 0) << "30 of the window's ticks and 60 of the meter's, with nothing to show";

    processor->meterLevels.peak.store (0.5f);
    EXPECT_TRUE (waitFor ([&] { return counter.paints > 0; })) << "the meter's bar moves";
    processor->meterLevels.peak.store (0.0f);
    EXPECT_TRUE (waitFor ([&] { return counter.paintsOver (500) == 0; }, 10000)) << "and comes to rest";

    auto midi = testing_helpers::noteOn (36, static_cast<juce::uint8> (100));
    juce::AudioBuffer<float> block (2, 512);
    processor->processBlock (block, midi);
    counter.paints = 0;
    EXPECT_TRUE (waitFor ([&] { return counter.paints > 0; })) << "the new hit is drawn";
}

// The keys go on where they were after a value box closes, whatever closed it,
// and after a dialog: the control that opened it has the focus and its outline.
TEST_F (WindowFixture, TheFocusComesBackToWhatOpenedTheValueBoxOrTheDialog)
{
    activate();
    auto& decay = knobOf (*editor, Params::decay).slider;
    const auto decayHoldsFocus = [&] { return waitFor ([&] { return decay.hasKeyboardFocus (false); }); };
    const auto boxIsOpen = [&]
    {
        return waitFor (
            [&]
            {
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                return focused != nullptr && decay.isParentOf (focused);
            });
    };
    const auto decayValue = [this] { return testing_helpers::plainValue (*processor, Params::decay); };

    runOnMessageThread ([&] { decay.grabKeyboardFocus(); });
    ASSERT_TRUE (decayHoldsFocus());

    // Refused (out of range), taken, then Escape: each time the knob has the keys back.
    // Return opens the box, and Space does as well.
    for (const auto* typed : { "800", "2", "3" })
    {
        xdotool (juce::String (typed) == "2" ? "key space" : "key Return");
        ASSERT_TRUE (boxIsOpen()) << typed;
        xdotool (juce::String ("type --delay 20 '") + typed + "'");
        xdotool (juce::String (typed) == "3" ? "key Escape" : "key Return");
        EXPECT_TRUE (decayHoldsFocus()) << "after typing " << typed;
    }
    EXPECT_NEAR (decayValue(), 2.0f, 1.0e-4f) << "800 refused, 2 taken, 3 dismissed";

    // The outline is around the knob: the row above it changes when the focus leaves.
    const auto picture = [this]
    {
        juce::Image image;
        runOnMessageThread ([&] { image = editor->createComponentSnapshot (editor->getLocalBounds()); });
        return image;
    };
    const auto focused = picture();
    runOnMessageThread ([this] { editor->grabKeyboardFocus(); });
    ASSERT_TRUE (waitFor ([this] { return editor->hasKeyboardFocus (false); }));
    const auto elsewhere = picture();
    bool outlined = false;
    runOnMessageThread (
        [&]
        {
            outlined = outlinedAlongTop (
                focused, elsewhere, editor->getLocalArea (&decay, decay.getLocalBounds()).expanded (2), 1, 1);
        });
    EXPECT_TRUE (outlined) << "an outline above the focused knob";

    // Ctrl+Z reaches the window from the knob: the typed 2 is undone.
    xdotool ("key ctrl+z");
    EXPECT_TRUE (waitFor ([&] { return std::abs (decayValue() - 1.2f) < 1.0e-4f; })) << decayValue();

    // The save dialog opens with its name field focused; Escape gives the chooser the keys back.
    runOnMessageThread ([this] { presetBoxOf (*editor).grabKeyboardFocus(); });
    runOnMessageThread ([this]
                        { presetBoxOf (*editor).setSelectedId (PresetBar::savePresetId, juce::sendNotificationSync); });
    ASSERT_TRUE (waitFor ([this] { return dialogOf (*editor) != nullptr; }));
    EXPECT_TRUE (waitFor ([this] { return dialogOf (*editor)->getNameField()->hasKeyboardFocus (false); }));

    // Focus handed back behind it (as a closing menu hands it to its opener) returns to the field.
    runOnMessageThread ([this] { presetBoxOf (*editor).grabKeyboardFocus(); });
    EXPECT_TRUE (waitFor ([this] { return dialogOf (*editor)->getNameField()->hasKeyboardFocus (false); }));

    xdotool ("key Escape");
    EXPECT_TRUE (waitFor ([this] { return presetBoxOf (*editor).hasKeyboardFocus (false); }));
}

TEST_F (WindowFixture, ZPressedUntilTheKeysLeaveTheScreenScrollsTheKeyboardToThem)
{
    activate();
    ASSERT_TRUE (keyboardHoldsFocus());

    for (int octave = 5; octave >= 0; --octave)
    {
        xdotool ("key z");
        ASSERT_TRUE (waitFor ([&] { return editor->getComputerKeys().getOctave() == octave; })) << octave;
        bool shown = false;
        runOnMessageThread ([&] { shown = testing_helpers::computerKeysShown (*editor); });
        EXPECT_TRUE (shown) << "octave " << octave;
    }
}

// On a home with no Music folder and nothing exported before: the chooser opens in
// the home folder, Return saves there, and the next chooser opens where the last
// file went.
TEST_F (WindowFixture, ExportLandsOnAFreshHomeAndTheNextChooserOpensWhereTheLastWent)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop's own file dialog is installed; these keys drive the framework's";

    const juce::TemporaryFile homeFolder;
    const auto home = homeFolder.getFile();
    ASSERT_TRUE (home.createDirectory());
    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    UserSettings::write ({}, UserSettings::file());

    // The framework's chooser: its folder, and its file name box, focused as a click would.
    const auto openChooser = [this]
    {
        runOnMessageThread ([this] { editor->exportHit(); });
        juce::FileBrowserComponent* browser = nullptr;
        waitFor (
            [&]
            {
                browser = nullptr;
                for (int i = 0; i < juce::Desktop::getInstance().getNumComponents() && browser == nullptr; ++i)
                    if (auto* shown = juce::Desktop::getInstance().getComponent (i); shown->isShowing())
                        browser = findChild<juce::FileBrowserComponent> (*shown);
                return browser != nullptr;
            });
        if (browser == nullptr)
            return browser;

        // X sends the keys to the window with the input focus: the chooser's. A search
        // that meets the last chooser's window as it goes fails, and is tried again.
        const juce::String activate ("xdotool search --sync --onlyvisible --name 'Export the last hit' "
                                     "windowactivate --sync");
        for (int attempt = 0; attempt < 5 && std::system (activate.toRawUTF8()) != 0; ++attempt)
            juce::Thread::sleep (100);
        runOnMessageThread (
            [&]
            {
                auto* box = findChild<juce::TextEditor> (*browser);
                box->grabKeyboardFocus();
                box->moveCaretToEnd();
            });
        return browser;
    };
    const auto rootOf = [] (juce::FileBrowserComponent* browser)
    {
        juce::File root;
        runOnMessageThread ([&] { root = browser->getRoot(); });
        return root;
    };

    auto* browser = openChooser();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (rootOf (browser), home);
    xdotool ("key Return");
    EXPECT_TRUE (waitFor ([&] { return home.getNumberOfChildFiles (juce::File::findFiles, "*.wav") == 1; }))
        << "the first export lands";

    // Into a folder of its own: a path typed in the name box, then Return to save.
    const auto kicks = home.getChildFile ("Kicks");
    ASSERT_TRUE (kicks.createDirectory());
    browser = openChooser();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (rootOf (browser), home) << "where the last file went";
    runOnMessageThread ([&] { findChild<juce::TextEditor> (*browser)->clear(); });
    xdotool ("type --delay 10 '" + kicks.getChildFile ("deep.wav").getFullPathName() + "'");
    xdotool ("key Return");
    EXPECT_TRUE (waitFor ([&] { return rootOf (browser) == kicks; }));
    xdotool ("key Return");
    EXPECT_TRUE (waitFor ([&] { return kicks.getChildFile ("deep.wav").existsAsFile(); }));

    browser = openChooser();
    ASSERT_NE (browser, nullptr);
    EXPECT_EQ (rootOf (browser), kicks);
    runOnMessageThread ([] { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); });
    EXPECT_TRUE (waitFor ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));

    ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    UserSettings::write ({}, UserSettings::file());
}

// In a host the editor's window is none of the framework's own windows, so the
// framework's chooser had no window to centre on and took the screen's centre; it
// opens over the editor, in the folder it opened in last.
TEST (Choosers, OpenOverTheEditorOutsideAnyWindowOfTheFrameworkAndWhereTheLastOnesWent)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop's own file dialog is installed; the framework's is placed here";

    const testing_helpers::ScratchFolder scratch;
    auto saved = UserSettings::read (UserSettings::file());
    saved.exportFolder = scratch.folder.getChildFile ("kicks");
    saved.scaleFolder = scratch.folder.getChildFile ("scales");
    ASSERT_TRUE (saved.exportFolder.createDirectory() && saved.scaleFolder.createDirectory());
    ASSERT_TRUE (UserSettings::write (saved, UserSettings::file()).wasOk());

    auto processor = testing_helpers::makePreparedProcessor();
    std::unique_ptr<RumoEditor> editor;
    runOnMessageThread (
        [&]
        {
            // On the desktop as a host's window holds it, off the screen's centre.
            editor.reset (dynamic_cast<RumoEditor*> (processor->createEditor()));
            editor->setTopLeftPosition (1100, 700);
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
            editor->setSoundPanelOpen (true);
        });
    ASSERT_TRUE (waitFor ([&] { return editor->isShowing(); }));

    const struct
    {
        const char* what;
        std::function<void()> open;
        juce::File folder;
    } choosers[] = {
        { "export", [&] { editor->exportHit(); }, saved.exportFolder },
        { "scale", [&] { testing_helpers::tuningRowOf (*editor).loadButton.triggerClick(); }, saved.scaleFolder },
    };
    for (const auto& chooser : choosers)
    {
        // Centred on the editor where it stood as the chooser opened: the window
        // manager may still be framing the editor and move it afterwards.
        juce::Rectangle<int> editorAsOpened;
        runOnMessageThread (
            [&]
            {
                chooser.open();
                editorAsOpened = editor->getScreenBounds();
            });
        juce::FileChooserDialogBox* box = nullptr;
        ASSERT_TRUE (waitFor (
            [&]
            {
                box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
                return box != nullptr && box->isShowing();
            }))
            << chooser.what;
        runOnMessageThread (
            [&]
            {
                EXPECT_LE (box->getScreenBounds().getCentre().getDistanceFrom (editorAsOpened.getCentre()), 2)
                    << chooser.what << " at " << box->getScreenBounds().toString() << ", the editor at "
                    << editorAsOpened.toString() << " as it opened";
                auto* browser = findChild<juce::FileBrowserComponent> (*box);
                ASSERT_NE (browser, nullptr);
                EXPECT_EQ (browser->getRoot(), chooser.folder) << chooser.what;
                juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            });
        EXPECT_TRUE (waitFor ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
    }

    runOnMessageThread ([&] { editor.reset(); });
    UserSettings::write ({}, UserSettings::file());
}

namespace
{
// An audio device that opens whatever outputs are asked of it and plays nothing.
class SilentDevice : public juce::AudioIODevice
{
public:
    SilentDevice()
        : juce::AudioIODevice ("Silent", "Silent")
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
    {
        activeOutputs = outputs;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }

    void start (juce::AudioIODeviceCallback* callbackToUse) override
    {
        callback = callbackToUse;
        callback->audioDeviceAboutToStart (this);
    }
    void stop() override
    {
        if (auto* stopping = std::exchange (callback, nullptr))
            stopping->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }

    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger activeOutputs;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

// A device type with one silent device, or with none (where the notice can only
// point to the settings).
class SilentDeviceType : public juce::AudioIODeviceType
{
public:
    explicit SilentDeviceType (const juce::String& name = "Silent", bool withDevice = true)
        : juce::AudioIODeviceType (name)
        , hasDevice (withDevice)
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool inputs) const override
    {
        return inputs || ! hasDevice ? juce::StringArray() : juce::StringArray ("Silent");
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr && ! asInput ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
    {
        return hasDevice && output == "Silent" ? new SilentDevice() : nullptr;
    }

private:
    bool hasDevice;
};

juce::TextButton* buttonOf (const juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            return button;
    return nullptr;
}

bool audioSettingsAreOpen()
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)))
            if (dialog->getName() == "Audio/MIDI Settings")
                return true;
    return false;
}
} // namespace

// The Standalone app's window, with the app's device manager: it shows the notice
// exactly while no output is open, above the instrument rather than over it.
TEST (StandaloneWindow, SaysWhenNoAudioOutputIsOpenAndOffersTheSettings)
{
    juce::PropertySet settings;
    std::unique_ptr<StandaloneWindow> window;
    juce::Rectangle<int> editorSize;
    int heightWithoutNotice = 0;

    runOnMessageThread (
        [&]
        {
            window = std::make_unique<StandaloneWindow> ("PELN RUMO standalone test", settings);
            window->setVisible (true);
            auto& devices = window->getDeviceManager();
            devices.addAudioDeviceType (std::make_unique<SilentDeviceType> ("Nothing", false));
            devices.addAudioDeviceType (std::make_unique<SilentDeviceType>());
            devices.closeAudioDevice();
            devices.setCurrentAudioDeviceType ("Nothing", true);
            editorSize = window->getAudioProcessor()->getActiveEditor()->getLocalBounds();
        });
    ASSERT_TRUE (waitFor ([&] { return window->getAudioOutputNotice().isVisible(); }));

    runOnMessageThread (
        [&]
        {
            const auto& notice = window->getAudioOutputNotice();
            auto* editor = window->getAudioProcessor()->getActiveEditor();
            EXPECT_TRUE (notice.getText().startsWith ("No audio output is open")) << notice.getText();
            EXPECT_EQ (editor->getLocalBounds(), editorSize);
            EXPECT_EQ (notice.getBottom(), window->getLocalArea (editor, editor->getLocalBounds()).getY());
            heightWithoutNotice = window->getHeight() - AudioOutputNotice::height;
            buttonOf (notice)->triggerClick();
        });
    EXPECT_TRUE (waitFor (audioSettingsAreOpen));
    runOnMessageThread ([] { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); });
    EXPECT_TRUE (waitFor ([] { return ! audioSettingsAreOpen(); }));

    // JACK chosen with no server running: the notice says how to start one, and what else to choose.
    runOnMessageThread (
        [&]
        {
            auto& devices = window->getDeviceManager();
            devices.setCurrentAudioDeviceType ("JACK", true);
            EXPECT_EQ (devices.getCurrentAudioDeviceType(), "JACK") << "the app offers JACK";
        });
    EXPECT_TRUE (waitFor (
        [&]
        {
            const auto text = window->getAudioOutputNotice().getText();
            return text.startsWith ("No JACK server is running, so nothing plays") && text.contains (", or choose ");
        }))
        << window->getAudioOutputNotice().getText();

    // An output opens: the notice goes and the window gives its height back.
    runOnMessageThread ([&] { window->getDeviceManager().setCurrentAudioDeviceType ("Silent", true); });
    EXPECT_TRUE (waitFor ([&] { return ! window->getAudioOutputNotice().isVisible(); }));
    runOnMessageThread (
        [&]
        {
            EXPECT_EQ (window->getHeight(), heightWithoutNotice);
            EXPECT_EQ (window->getAudioProcessor()->getActiveEditor()->getLocalBounds(), editorSize);
            window.reset();
        });
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
}

// The title bar and the notice scale with the instrument, as the framework's
// title bar would not: its height, its Options button and the notice's bar, each
// laid out as at 100 % and drawn larger, with the instrument whole below them.
TEST (StandaloneWindow, TheTitleBarAndTheNoticeScaleWithTheInstrument)
{
    juce::PropertySet settings;
    std::unique_ptr<StandaloneWindow> window;
    RumoEditor* editor = nullptr;

    runOnMessageThread (
        [&]
        {
            window = std::make_unique<StandaloneWindow> ("PELN RUMO standalone scale test", settings);
            window->setUsingNativeTitleBar (false);
            window->setTopLeftPosition (40, 40);
            window->setVisible (true);
            auto& devices = window->getDeviceManager();
            devices.addAudioDeviceType (std::make_unique<SilentDeviceType> ("Nothing", false));
            devices.closeAudioDevice();
            devices.setCurrentAudioDeviceType ("Nothing", true);
            editor = dynamic_cast<RumoEditor*> (window->getAudioProcessor()->getActiveEditor());
        });
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (waitFor ([&] { return window->getAudioOutputNotice().isVisible() && editor->isShowing(); }));

    for (const auto percent : { 150, 200, 75, 100 })
    {
        runOnMessageThread (
            [&]
            {
                editor->setWindowScale (percent);
                ASSERT_EQ (editor->getWindowScale(), percent) << "the screen holds it";
                const auto scale = percent / 100.0f;
                const auto label = juce::String (percent) + " %";
                const auto scaled = [&] (juce::Rectangle<int> area)
                { return area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).toNearestInt(); };

                const auto titleBar = juce::roundToInt (StandaloneWindow::unscaledTitleBarHeight * scale);
                EXPECT_EQ (window->getTitleBarHeight(), titleBar) << label;
                auto* options = optionsButtonOf (*window);
                ASSERT_NE (options, nullptr);
                EXPECT_EQ (window->getLocalArea (options, options->getLocalBounds()), scaled ({ 8, 6, 60, 18 }))
                    << label;

                const auto& notice = window->getAudioOutputNotice();
                const auto noticeArea = window->getLocalArea (&notice, notice.getLocalBounds());
                const auto editorArea = window->getLocalArea (editor, editor->getLocalBounds());
                EXPECT_EQ (noticeArea.getY(), window->getBorderThickness().getTop() + titleBar) << label;
                EXPECT_NEAR (noticeArea.getHeight(), AudioOutputNotice::height * scale, 1.0) << label;
                EXPECT_NEAR (noticeArea.getWidth(), editorArea.getWidth(), 1.0) << label;
                EXPECT_NEAR (noticeArea.getBottom(), editorArea.getY(), 1.0) << label;

                EXPECT_EQ (editor->getLocalBounds(),
                           juce::Rectangle<int> (juce::roundToInt (720 * scale), juce::roundToInt (400 * scale)))
                    << label << ": the instrument whole";
                EXPECT_EQ (editorArea.getBottom(), window->getHeight() - window->getBorderThickness().getBottom())
                    << label;
            });
    }

    runOnMessageThread ([&] { window.reset(); });
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
}

namespace
{
// A JACK server on the dummy driver, under the run's own name, for as long as it lives.
struct DummyJackServer
{
    pid_t server = 0;

    DummyJackServer() { start(); }
    ~DummyJackServer() { stop(); }

    void start()
    {
        if (server != 0)
            return;
        const char* arguments[] = { "jackd", "--no-realtime", "--silent", "--name", jackServerName().c_str(),
                                    "-d",    "dummy",         "-r",       "48000",  "-p",
                                    "256",   nullptr };
        posix_spawn_file_actions_t quiet;
        ::posix_spawn_file_actions_init (&quiet);
        ::posix_spawn_file_actions_addopen (&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_adddup2 (&quiet, STDOUT_FILENO, STDERR_FILENO);
        if (::posix_spawnp (&server, "jackd", &quiet, nullptr, const_cast<char**> (arguments), environ) != 0)
            server = 0;
        ::posix_spawn_file_actions_destroy (&quiet);
    }

    // As a user stops it: the server tells its clients and cleans up after itself.
    void stop()
    {
        if (server != 0)
        {
            ::kill (server, SIGTERM);
            ::waitpid (server, nullptr, 0);
            server = 0;
        }
    }

    // Until a client can see its outputs.
    static bool isAnswering()
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            if (std::system ("jack_lsp > /dev/null 2>&1") == 0)
                return true;
            juce::Thread::sleep (100);
        }
        return false;
    }
};

std::unique_ptr<juce::XmlElement> jackSetup (const juce::String& outputs)
{
    auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
    setup->setAttribute ("deviceType", "JACK");
    setup->setAttribute ("audioOutputDeviceName", outputs);
    return setup;
}

// A Standalone window on the screen, closed on the message thread however the test ends.
struct StandaloneOnScreen
{
    std::unique_ptr<StandaloneWindow> window;

    StandaloneOnScreen (juce::PropertySet& settings, const juce::String& title)
    {
        runOnMessageThread (
            [&]
            {
                window = std::make_unique<StandaloneWindow> (title, settings);
                window->setVisible (true);
            });
    }
    ~StandaloneOnScreen() { close(); }
    StandaloneOnScreen (const StandaloneOnScreen&) = delete;
    StandaloneOnScreen& operator= (const StandaloneOnScreen&) = delete;

    void close()
    {
        if (window == nullptr)
            return;
        runOnMessageThread ([&] { window.reset(); });
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    }

    StandaloneWindow* operator->() const { return window.get(); }
    StandaloneWindow& operator*() const { return *window; }
};

StandaloneOnScreen openStandaloneWith (juce::PropertySet& settings, const juce::String& title = "PELN RUMO notice test")
{
    return StandaloneOnScreen (settings, title);
}
} // namespace

// The notice says what is so: nothing when JACK plays, the outputs to choose when
// its server runs and none is chosen, and no server when none runs, staying on
// JACK as it was saved rather than going elsewhere without a word.
TEST (StandaloneWindow, TheNoticeSaysWhatJackIsDoing)
{
    auto jack = std::make_unique<DummyJackServer>();
    ASSERT_TRUE (DummyJackServer::isAnswering());

    const auto openWith = [] (juce::PropertySet& settings) { return openStandaloneWith (settings); };
    const auto close = [] (StandaloneOnScreen& window) { window.close(); };
    using Situation = AudioOutputNotice::Situation;

    {
        juce::PropertySet nothingSaved;
        auto window = openWith (nothingSaved);
        EXPECT_TRUE (waitFor ([&] { return window->getDeviceManager().getCurrentAudioDeviceType() == "JACK"; }))
            << "a fresh home with a JACK server running opens on JACK";
        EXPECT_TRUE (waitFor ([&] { return AudioOutputs::areOpen (window->getDeviceManager()); }));
        EXPECT_FALSE (window->getAudioOutputNotice().isVisible());
        close (window);
    }
    {
        juce::PropertySet noOutputChosen;
        noOutputChosen.setValue ("audioSetup", jackSetup ({}).get());
        auto window = openWith (noOutputChosen);
        ASSERT_TRUE (waitFor ([&] { return window->getAudioOutputNotice().isVisible(); }));
        runOnMessageThread (
            [&]
            {
                const auto& notice = window->getAudioOutputNotice();
                EXPECT_EQ (notice.getSituation(), Situation::noOutputChosen);
                EXPECT_TRUE (notice.getText().startsWith ("No output is chosen")) << notice.getText();
                auto* button = buttonOf (notice);
                ASSERT_NE (button, nullptr);
                EXPECT_EQ (button->getButtonText(), "Play through system");
                button->triggerClick();
            });
        EXPECT_TRUE (waitFor ([&] { return ! window->getAudioOutputNotice().isVisible(); }))
            << "the button opens the server's first outputs";
        EXPECT_TRUE (AudioOutputs::areOpen (window->getDeviceManager()));
        close (window);
    }

    jack->stop();
    {
        juce::PropertySet jackSaved;
        jackSaved.setValue ("audioSetup", jackSetup ("system").get());
        auto window = openWith (jackSaved);
        ASSERT_TRUE (waitFor ([&] { return window->getAudioOutputNotice().isVisible(); }));
        runOnMessageThread (
            [&]
            {
                EXPECT_EQ (window->getDeviceManager().getCurrentAudioDeviceType(), "JACK");
                EXPECT_EQ (window->getAudioOutputNotice().getSituation(), Situation::noJackServer);
                EXPECT_TRUE (window->getAudioOutputNotice().getText().startsWith ("No JACK server is running"));
                const auto kept = window->getDeviceManager().createStateXml();
                ASSERT_NE (kept, nullptr);
                EXPECT_EQ (kept->getStringAttribute ("audioOutputDeviceName"), "system") << "the saved choice stays";
            });
        close (window);
    }
}

// With no device anywhere the notice says so, and what would help, instead of
// pointing at the settings' empty lists.
TEST (StandaloneWindow, WithNoAudioDeviceAnywhereTheNoticeSaysSo)
{
    juce::PropertySet settings;
    auto window = openStandaloneWith (settings);
    using Situation = AudioOutputNotice::Situation;

    // Only a type without devices, and JACK with no server running.
    runOnMessageThread (
        [&]
        {
            auto& devices = window->getDeviceManager();
            devices.closeAudioDevice();
            juce::Array<juce::AudioIODeviceType*> others;
            for (auto* type : devices.getAvailableDeviceTypes())
                if (type->getTypeName() != AudioOutputs::jack)
                    others.add (type);
            for (auto* type : others)
                devices.removeAudioDeviceType (type);
            devices.addAudioDeviceType (std::make_unique<SilentDeviceType> ("Nothing", false));
        });

    struct Case
    {
        const char* chosen;
        bool withJack;
        Situation situation;
        const char* text;
    };
    const Case cases[] = {
        { "Nothing",
          true,
          Situation::noDevice,
          "No audio device was found, so nothing plays: connect one, or start a JACK server (jackd, or Start in "
          "QjackCtl)" },
        { "JACK",
          true,
          Situation::noJackServer,
          "No JACK server is running and no other audio device was found, so nothing plays: start one (jackd, or "
          "Start in QjackCtl)" },
        { "Nothing", false, Situation::noDevice, "No audio device was found, so nothing plays: connect one" },
    };
    for (const auto& c : cases)
    {
        runOnMessageThread (
            [&]
            {
                auto& devices = window->getDeviceManager();
                devices.setCurrentAudioDeviceType (c.chosen, true);
                if (! c.withJack)
                    for (auto* type : devices.getAvailableDeviceTypes())
                        if (type->getTypeName() == AudioOutputs::jack)
                        {
                            devices.removeAudioDeviceType (type);
                            break;
                        }
                devices.sendChangeMessage();
            });
        EXPECT_TRUE (waitFor (
            [&]
            {
                const auto& notice = window->getAudioOutputNotice();
                return notice.isVisible() && notice.getSituation() == c.situation && notice.getText() == c.text;
            }))
            << c.text << "\nshows: " << window->getAudioOutputNotice().getText();
        EXPECT_FALSE (window->getAudioOutputNotice().offersAButton()) << "no settings to point at: " << c.text;
    }
    window.close();
}

// A JACK server started after the window opened, or stopped and started again
// while it is open, is found without restarting the app: opened when JACK is the
// choice saved or nothing was chosen, offered when another device type was.
TEST (StandaloneWindow, AJackServerThatStartsOrComesBackIsFound)
{
    using Situation = AudioOutputNotice::Situation;
    constexpr int notLongerThan = 20000; // the window looks once a second; a busy machine is slower
    const auto playsThroughJack = [] (StandaloneWindow& window)
    {
        auto& devices = window.getDeviceManager();
        auto* device = devices.getCurrentAudioDevice();
        return AudioOutputs::areOpen (devices) && device != nullptr && device->getTypeName() == "JACK" &&
               device->isPlaying() && ! window.getAudioOutputNotice().isVisible();
    };
    const auto savedDeviceType = [] (StandaloneWindow& window)
    {
        const auto saved = window.getDeviceManager().createStateXml();
        return saved != nullptr ? saved->getStringAttribute ("deviceType") : juce::String ("(nothing)");
    };
    const auto noticeSays = [] (StandaloneWindow& window, Situation situation)
    {
        const auto& notice = window.getAudioOutputNotice();
        return notice.isVisible() && notice.getSituation() == situation;
    };

    {
        juce::PropertySet jackSaved;
        jackSaved.setValue ("audioSetup", jackSetup ("system").get());
        auto window = openStandaloneWith (jackSaved);
        ASSERT_TRUE (waitFor ([&] { return noticeSays (*window, Situation::noJackServer); }));

        DummyJackServer jack;
        ASSERT_TRUE (DummyJackServer::isAnswering());
        EXPECT_TRUE (waitFor ([&] { return playsThroughJack (*window); }, notLongerThan))
            << "a server started after the window: " << window->getAudioOutputNotice().getText();
        runOnMessageThread (
            [&]
            {
                auto* device = window->getDeviceManager().getCurrentAudioDevice();
                ASSERT_NE (device, nullptr);
                EXPECT_EQ (device->getName(), "system");
                EXPECT_EQ (window->getAudioProcessor()->getSampleRate(), 48000.0);
            });

        // The device the stopped server took with it is let go, rather than kept at 0 Hz.
        jack.stop();
        EXPECT_TRUE (waitFor (
            [&]
            {
                return noticeSays (*window, Situation::noJackServer) &&
                       window->getDeviceManager().getCurrentAudioDevice() == nullptr;
            },
            notLongerThan))
            << window->getAudioOutputNotice().getText();

        jack.start();
        ASSERT_TRUE (DummyJackServer::isAnswering());
        EXPECT_TRUE (waitFor ([&] { return playsThroughJack (*window); }, notLongerThan))
            << "the server started again: " << window->getAudioOutputNotice().getText();
        runOnMessageThread (
            [&]
            {
                const auto kept = window->getDeviceManager().createStateXml();
                ASSERT_NE (kept, nullptr);
                EXPECT_TRUE (kept->isEquivalentTo (jackSetup ("system").get(), false)) << "the saved choice stays";
            });
        window.close();
    }

    {
        // Nothing chosen and nothing playing: as when the app starts with a server running.
        juce::PropertySet nothingSaved;
        auto window = openStandaloneWith (nothingSaved);
        runOnMessageThread ([&] { window->getDeviceManager().closeAudioDevice(); });
        ASSERT_EQ (savedDeviceType (*window), "(nothing)");

        DummyJackServer jack;
        ASSERT_TRUE (DummyJackServer::isAnswering());
        EXPECT_TRUE (waitFor ([&] { return playsThroughJack (*window); }, notLongerThan))
            << window->getAudioOutputNotice().getText();
        EXPECT_EQ (savedDeviceType (*window), "JACK");
        window.close();
    }

    {
        // Another device type chosen: the server is offered, not taken.
        juce::PropertySet settings;
        auto window = openStandaloneWith (settings);
        runOnMessageThread (
            [&]
            {
                auto& devices = window->getDeviceManager();
                devices.addAudioDeviceType (std::make_unique<SilentDeviceType> ("Nothing", false));
                devices.closeAudioDevice();
                devices.setCurrentAudioDeviceType ("Nothing", true);
            });

        DummyJackServer jack;
        ASSERT_TRUE (DummyJackServer::isAnswering());
        ASSERT_TRUE (waitFor ([&] { return noticeSays (*window, Situation::jackServerFound); }, notLongerThan))
            << window->getAudioOutputNotice().getText();
        runOnMessageThread (
            [&]
            {
                EXPECT_EQ (window->getDeviceManager().getCurrentAudioDeviceType(), "Nothing");
                EXPECT_EQ (savedDeviceType (*window), "Nothing");
                auto* button = buttonOf (window->getAudioOutputNotice());
                ASSERT_NE (button, nullptr);
                EXPECT_EQ (button->getButtonText(), "Play through JACK");
                button->triggerClick();
            });
        EXPECT_TRUE (waitFor ([&] { return playsThroughJack (*window); })) << "the button takes it";
        EXPECT_EQ (savedDeviceType (*window), "JACK") << "as the user's choice";
        window.close();
    }
}

// Options > Reset to default state: what a new instance has, the scale kept, as
// one step of the window's undo history, which undoes and redoes it exactly.
TEST (StandaloneWindow, ResetToDefaultStateIsOneStepThatKeepsTheScale)
{
    const juce::String title ("PELN RUMO reset test");
    juce::PropertySet settings;
    auto window = openStandaloneWith (settings, title);
    RumoProcessor* processor = nullptr;
    juce::MemoryBlock edited, resetTo;

    const auto stateOf = [] (juce::AudioProcessor& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        return state;
    };

    runOnMessageThread (
        [&]
        {
            processor = dynamic_cast<RumoProcessor*> (window->getAudioProcessor());
            ASSERT_NE (processor, nullptr);
            processor->setCurrentProgram (3);
            testing_helpers::setPlainValue (*processor, Params::tone, 900.0f);
            auto changed = processor->state.getSettings();
            changed.tune = -5;
            changed.phase = Settings::Phase::restart;
            processor->state.setSettings (changed, juce::sendNotification);
            ASSERT_TRUE (
                processor->state.setMicrotuning (testing_helpers::justScaleWithoutItsSixth(), juce::sendNotification)
                    .wasOk());
            edited = stateOf (*processor);
            EXPECT_EQ (processor->instance.getHistory().getNumSteps(), 0);
        });
    ASSERT_NE (processor, nullptr);

    // Chosen from the menu, as the user chooses it: its last item, from the keys.
    xdotool ("search --sync --name '" + title + "' windowactivate --sync");
    ASSERT_TRUE (waitFor ([&] { return window->isActiveWindow(); }));
    const auto chosen = [&]
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            runOnMessageThread ([&] { optionsButtonOf (*window)->triggerClick(); });
            waitFor ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; });
            juce::Thread::sleep (300);
            xdotool ("key Up Return");
            if (waitFor ([&] { return processor->instance.getHistory().getNumSteps() == 1; }, 2000))
                return true;
            runOnMessageThread ([] { juce::PopupMenu::dismissAllActiveMenus(); });
        }
        return false;
    };
    ASSERT_TRUE (chosen());

    runOnMessageThread (
        [&]
        {
            EXPECT_EQ (window->getAudioProcessor(), processor) << "the same instance, with its history";

            RumoProcessor fresh;
            ASSERT_TRUE (
                fresh.state.setMicrotuning (testing_helpers::justScaleWithoutItsSixth(), juce::dontSendNotification)
                    .wasOk());
            resetTo = stateOf (*processor);
            EXPECT_EQ (resetTo, stateOf (fresh)) << "a new instance's state, with the scale";
            EXPECT_EQ (processor->getCurrentProgram(), 0);
            EXPECT_EQ (processor->state.getMicrotuning(), testing_helpers::justScaleWithoutItsSixth());

            EXPECT_TRUE (processor->instance.getHistory().undo());
            EXPECT_EQ (stateOf (*processor), edited) << "undone exactly";
            EXPECT_TRUE (processor->instance.getHistory().redo());
            EXPECT_EQ (stateOf (*processor), resetTo);
        });
    window.close();
}

// On a 1280 x 800 screen 200 % (1440 wide) is not offered and gives the largest
// scale that fits; a window that grows past the screen's edge moves back onto
// it, title bar first, and returns to its place when it is smaller again.
TEST (StandaloneWindowOnASmallScreen, ScalesFitTheScreenAndTheWindowStaysOnIt)
{
    juce::PropertySet settings;
    std::unique_ptr<StandaloneWindow> window;
    RumoEditor* editor = nullptr;
    const juce::Point<int> place (500, 300);

    // Every place and size the window took, as the framework learnt them, and where X
    // has it: what a failure says.
    struct BoundsLog : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component& c, bool, bool) override
        {
            text << juce::String (juce::Time::getMillisecondCounter()) << " ms: " << c.getScreenBounds().toString()
                 << "\n";
        }
        juce::String text;
    } boundsLog;
    const auto whereItIs = [&]
    {
        juce::String id, bounds, learnt;
        runOnMessageThread (
            [&]
            {
                id = juce::String (reinterpret_cast<juce::pointer_sized_uint> (window->getWindowHandle()));
                bounds = window->getScreenBounds().toString();
                learnt = boundsLog.text;
            });
        juce::String xView;
        if (auto* pipe = popen (("xdotool getwindowgeometry " + id + " 2>&1").toRawUTF8(), "r"))
        {
            char line[256];
            while (fgets (line, sizeof (line), pipe) != nullptr)
                xView << line;
            pclose (pipe);
        }
        return "the framework has it at " + bounds + "\nX:\n" + xView + "as the framework learnt it:\n" + learnt;
    };

    runOnMessageThread (
        [&]
        {
            window = std::make_unique<StandaloneWindow> ("PELN RUMO scale test", settings);
            window->addComponentListener (&boundsLog);
            window->setTopLeftPosition (place);
            window->setVisible (true);
            editor = dynamic_cast<RumoEditor*> (window->getAudioProcessor()->getActiveEditor());
        });
    // Gone on the message thread, whichever way the test ends.
    const juce::ScopeGuard closeWindow{ [&]
                                        {
                                            runOnMessageThread (
                                                [&]
                                                {
                                                    window->removeComponentListener (&boundsLog);
                                                    window.reset();
                                                });
                                            juce::PluginHostType::jucePlugInClientCurrentWrapperType =
                                                juce::AudioProcessor::wrapperType_Undefined;
                                        } };
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (waitFor ([&] { return editor->isShowing(); }));

    // The window manager reports each move and size back, late on a busy machine,
    // and the framework takes a late report as a change: each step waits for the
    // last one to arrive, or that report would undo the next step.
    const auto waitUntilStill = [&]
    {
        const auto bounds = [&]
        {
            juce::Rectangle<int> now;
            runOnMessageThread ([&] { now = window->getScreenBounds(); });
            return now;
        };
        auto last = bounds();
        for (int stillFor = 0; stillFor < 5;)
        {
            juce::Thread::sleep (100);
            const auto now = bounds();
            stillFor = now == last ? stillFor + 1 : 0;
            last = now;
        }
    };
    // The framework reads the window's place back while the window manager is still
    // framing it (on a busy machine it can read the frame's origin, 0, 0), and its
    // first paint sends the place it read to X: the test's place is set after that.
    {
        PaintCounter counter (*editor);
        ASSERT_TRUE (waitFor ([&] { return counter.paints > 0; })) << "the window paints";
    }
    waitUntilStill();
    runOnMessageThread ([&] { window->setTopLeftPosition (place); });
    ASSERT_TRUE (waitFor ([&] { return window->getScreenPosition() == place; })) << whereItIs();
    waitUntilStill();
    ASSERT_EQ (window->getScreenPosition(), place) << whereItIs();

    juce::Rectangle<int> screen;
    runOnMessageThread (
        [&]
        {
            screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds())->userArea;
            EXPECT_FALSE (editor->scaleFits (200)) << "1440 pixels on a " << screen.getWidth() << "-pixel screen";
            EXPECT_TRUE (editor->scaleFits (150));
            editor->setWindowScale (200);
            EXPECT_EQ (editor->getWindowScale(), 150) << "the largest that fits";
        });
    ASSERT_EQ (screen, juce::Rectangle<int> (1280, 800)) << "the virtual display this test runs on";

    EXPECT_TRUE (waitFor (
        [&]
        {
            const auto bounds = window->getScreenBounds();
            return bounds.getWidth() > 1080 - 1 && screen.contains (bounds);
        }))
        << whereItIs();

    waitUntilStill();
    runOnMessageThread ([&] { editor->setWindowScale (100); });
    EXPECT_TRUE (waitFor ([&] { return window->getScreenPosition() == place; }))
        << "back where it was: " << whereItIs();
}

// Opened and activated, with no click: Tab reaches the chooser, and the Options
// menu, pressed from the keys, opens under its button.
TEST (StandaloneWindow, TheKeysReachTheInstrumentFromTheMomentItOpens)
{
    const juce::String title ("PELN RUMO standalone keys test");
    juce::PropertySet settings;
    std::unique_ptr<StandaloneWindow> window;
    RumoEditor* editor = nullptr;

    runOnMessageThread (
        [&]
        {
            window = std::make_unique<StandaloneWindow> (title, settings);
            window->setUsingNativeTitleBar (false);
            window->setTopLeftPosition (60, 60);
            window->setVisible (true);
            editor = dynamic_cast<RumoEditor*> (window->getAudioProcessor()->getActiveEditor());
        });
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (waitFor ([&] { return editor->isShowing(); }));
    xdotool ("search --sync --name '" + title + "' windowactivate --sync");
    ASSERT_TRUE (waitFor ([&] { return window->isActiveWindow(); }));

    xdotool ("key Tab");
    EXPECT_TRUE (waitFor ([&] { return presetBoxOf (*editor).hasKeyboardFocus (false); }))
        << "the first Tab after opening reaches the chooser";

    // Tab goes from the title bar's Options button (and the notice's button, when
    // the notice shows) to the chooser and back, with no stop between them that
    // shows nothing: the instrument's window takes the focus only to hear keys.
    const auto focusedName = []
    {
        juce::String name ("nothing");
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
            name = focused->getTitle().isNotEmpty() ? focused->getTitle() : juce::String (typeid (*focused).name());
        return name;
    };
    juce::Component* beforeChooser = nullptr;
    runOnMessageThread (
        [&]
        {
            const auto order = window->createKeyboardFocusTraverser()->getAllComponents (window.get());
            const auto chooser = std::find (order.begin(), order.end(), &presetBoxOf (*editor));
            ASSERT_NE (chooser, order.end());
            ASSERT_NE (chooser, order.begin());
            EXPECT_EQ (order.front(), optionsButtonOf (*window));
            EXPECT_EQ (std::count (order.begin(), order.end(), editor), 0);
            beforeChooser = *std::prev (chooser);
            beforeChooser->grabKeyboardFocus();
        });
    ASSERT_NE (beforeChooser, nullptr);
    ASSERT_TRUE (waitFor ([&] { return beforeChooser->hasKeyboardFocus (false); }));
    xdotool ("key Tab");
    EXPECT_TRUE (waitFor ([&] { return presetBoxOf (*editor).hasKeyboardFocus (false); }))
        << "Tab reaches " << focusedName();
    xdotool ("key shift+Tab");
    EXPECT_TRUE (waitFor ([&] { return beforeChooser->hasKeyboardFocus (false); }))
        << "Shift+Tab from the chooser reaches " << focusedName();

    // The Options button, focused, shows the outline the instrument's controls show.
    juce::TextButton* optionsButton = nullptr;
    runOnMessageThread ([&] { optionsButton = optionsButtonOf (*window); });
    ASSERT_NE (optionsButton, nullptr);
    const auto pictureWithFocusOn = [&] (juce::Component& focused)
    {
        runOnMessageThread ([&] { focused.grabKeyboardFocus(); });
        EXPECT_TRUE (waitFor ([&] { return focused.hasKeyboardFocus (false); }));
        juce::Image picture;
        runOnMessageThread ([&] { picture = window->createComponentSnapshot (window->getLocalBounds()); });
        return picture;
    };
    const auto onOptions = pictureWithFocusOn (*optionsButton);
    const auto onEditor = pictureWithFocusOn (*editor);
    bool outlined = false;
    runOnMessageThread (
        [&] { outlined = outlinedAlongTop (onOptions, onEditor, optionsButton->getBounds().expanded (2), 1, 1); });
    EXPECT_TRUE (outlined) << "an outline above the focused Options button";

    // The framework's Options button, pressed as the keys press it, with the mouse pointer far away.
    xdotool ("mousemove 700 700");
    juce::Rectangle<int> button;
    std::set<juce::Component*> before;
    runOnMessageThread (
        [&]
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                before.insert (juce::Desktop::getInstance().getComponent (i));
            button = optionsButton->getScreenBounds();
            optionsButton->triggerClick();
        });
    ASSERT_FALSE (button.isEmpty());

    juce::Rectangle<int> menu;
    EXPECT_TRUE (waitFor (
        [&]
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* shown = juce::Desktop::getInstance().getComponent (i);
                    before.count (shown) == 0 && shown->isShowing())
                    menu = shown->getScreenBounds();
            return ! menu.isEmpty();
        }));
    EXPECT_NEAR (menu.getY(), button.getBottom(), 8) << "under the button";
    EXPECT_NEAR (menu.getX(), button.getX(), 8);

    runOnMessageThread (
        [&]
        {
            juce::PopupMenu::dismissAllActiveMenus();
            window.reset();
        });
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
}
