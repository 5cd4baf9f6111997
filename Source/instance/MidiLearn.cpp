#include "instance/MidiLearn.h"

#include "userfiles/UserSettings.h"

#include <cmath>

MidiLearn::MidiLearn (juce::AudioProcessor& owner, bool keepsOwn, InstanceState* state, EditHistory* edits)
    : processor (owner)
    , keepsItsOwn (keepsOwn)
    , settings (state)
    , history (edits)
{
    asking->learning = this;
    if (keepsItsOwn)
        set (ControllerBindings::fromText (UserSettings::read (UserSettings::file()).standaloneMidiLearn), false);
}

MidiLearn::~MidiLearn()
{
    {
        const std::lock_guard<std::mutex> lock (asking->mutex);
        asking->learning = nullptr;
    }
    stopTimer();
    for (int i = 0; i < static_cast<int> (ControllerBindings::numTargets); ++i)
        endGesture (i);
}

void MidiLearn::learn (int target)
{
    if (! ControllerBindings::isTarget (target))
        return;

    learningTarget = target;
    inbox.takeLastHeard(); // heard before the asking
    keepLooking();
}

void MidiLearn::forget (int target)
{
    if (learningTarget == target)
        learningTarget = -1;
    if (! ControllerBindings::isTarget (target))
        return;

    auto next = getBindings();
    next.controllerOf[static_cast<size_t> (target)] = ControllerBindings::none;
    set (next, true);
    look();
}

ControllerBindings MidiLearn::getBindings() const
{
    const juce::SpinLock::ScopedLockType lock (bindingsLock);
    return bindings;
}

void MidiLearn::restore (const ControllerBindings& restored)
{
    if (! keepsItsOwn)
        set (restored, false);
}

void MidiLearn::set (const ControllerBindings& next, bool learnt)
{
    std::uint64_t low = 0, high = 0;
    for (const auto controller : next.controllerOf)
        if (ControllerBindings::isController (controller))
            (controller < 64 ? low : high) |= std::uint64_t{ 1 } << (controller % 64);

    {
        const juce::SpinLock::ScopedLockType lock (bindingsLock);
        if (bindings == next)
            return;
        bindings = next;
        inbox.setTaken (low, high);
        changes.fetch_add (1);
    }

    if (keepsItsOwn && learnt)
    {
        auto saved = UserSettings::read (UserSettings::file());
        saved.standaloneMidiLearn = next.toText();
        UserSettings::write (saved, UserSettings::file());
    }

    if (next.any())
        keepLooking();
}

void MidiLearn::keepLooking()
{
    // Not before a message loop exists: an instance made without one (a render)
    // is never played from controllers.
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr)
        return;

    if (messageManager->isThisTheMessageThread())
    {
        if (! isTimerRunning())
            startTimer (lookEveryMs);
        return;
    }

    juce::MessageManager::callAsync (
        [asked = asking]
        {
            const std::lock_guard<std::mutex> lock (asked->mutex);
            if (asked->learning != nullptr)
                asked->learning->keepLooking();
        });
}

void MidiLearn::look()
{
    if (learningTarget >= 0)
        if (const auto heard = inbox.takeLastHeard(); heard >= 0)
        {
            auto next = getBindings();
            next.bind (std::exchange (learningTarget, -1), heard);
            set (next, true);
        }

    if (const auto now = changes.load(); now != changesSeen)
    {
        // Whatever the bindings were following is over; each starts afresh.
        for (int i = 0; i < static_cast<int> (ControllerBindings::numTargets); ++i)
            endGesture (i);
        follows = {};
        following = getBindings();
        changesSeen = now;
    }

    const auto& params = processor.getParameters();
    bool anyGesture = false;
    for (size_t i = 0; i < ControllerBindings::numTargets; ++i)
    {
        const auto controller = following.controllerOf[i];
        if (controller == ControllerBindings::none)
            continue;

        const auto target = static_cast<int> (i);
        if (const auto moves = inbox.take (controller))
        {
            if (target < params.size() && i < Params::numParams)
                follow (target, *params[target], *moves);
            else if (const auto* setting = ControllerBindings::settingOf (target))
                follow (target, *setting, *moves);
        }
        else if (follows[i].inGesture && ++follows[i].restingLooks >= gestureEndLooks)
            endGesture (static_cast<int> (i));

        anyGesture = anyGesture || follows[i].inGesture;
    }

    if (! following.any() && learningTarget < 0 && ! anyGesture)
        stopTimer();
}

void MidiLearn::follow (int parameter, juce::AudioProcessorParameter& param, const ControllerInbox::Moves& moves)
{
    auto& f = follows[static_cast<size_t> (parameter)];
    const auto value = param.getValue();

    // Moved by anything else since: the controller has to find it again.
    if (f.pickedUp && std::abs (value - f.setTo) > 1.0e-6f)
        f.pickedUp = false;

    if (! f.pickedUp)
        f.pickedUp = passes (f, moves, value * 127.0f);

    f.last = moves.latest;
    f.restingLooks = 0;
    if (! f.pickedUp)
        return;

    if (! f.inGesture)
    {
        f.inGesture = true;
        param.beginChangeGesture();
    }
    param.setValueNotifyingHost (static_cast<float> (moves.latest) / 127.0f);
    f.setTo = param.getValue();
}

void MidiLearn::follow (int target, const Settings::Spec& setting, const ControllerInbox::Moves& moves)
{
    if (settings == nullptr || history == nullptr)
        return;

    auto& f = follows[static_cast<size_t> (target)];
    auto values = settings->getSettings();
    const auto last = setting.numValues() - 1;
    const auto index = setting.indexOf (setting.get (values));

    if (f.pickedUp && static_cast<float> (index) != f.setTo)
        f.pickedUp = false;
    if (! f.pickedUp)
        f.pickedUp =
            passes (f, moves, last > 0 ? static_cast<float> (index) * 127.0f / static_cast<float> (last) : 0.0f);

    f.last = moves.latest;
    f.restingLooks = 0;
    if (! f.pickedUp)
        return;

    if (! f.inGesture)
    {
        f.inGesture = true;
        history->beginGesture();
    }
    const auto chosen = juce::roundToInt (static_cast<float> (moves.latest * last) / 127.0f);
    f.setTo = static_cast<float> (chosen);
    if (chosen == index)
        return;
    setting.set (values, setting.valueAt (chosen));
    settings->setSettings (values, juce::sendNotification);
}

bool MidiLearn::passes (const Follow& f, const ControllerInbox::Moves& moves, float position)
{
    const auto lowest = f.last >= 0 ? std::min (f.last, moves.lowest) : moves.lowest;
    const auto highest = f.last >= 0 ? std::max (f.last, moves.highest) : moves.highest;
    return position >= static_cast<float> (lowest) - 0.5f && position <= static_cast<float> (highest) + 0.5f;
}

void MidiLearn::endGesture (int target)
{
    auto& f = follows[static_cast<size_t> (target)];
    if (! std::exchange (f.inGesture, false))
        return;

    if (const auto* setting = ControllerBindings::settingOf (target))
    {
        if (history != nullptr)
            history->endGesture ("Change " + juce::String (setting->what));
    }
    else if (auto* param = processor.getParameters()[target])
        param->endChangeGesture();
}
