// The synthesiser's MIDI beyond notes: all-notes-off, the wheel, controllers and
// channel pressure, each the framework's without MIDI Polyphonic Expression and
// routed through the zone with it.

#include "dsp/RumoSynth.h"

namespace
{
// Sustain (64), sostenuto (66) and soft (67), the pedals the framework tracks channel by channel.
bool isPedal (int controllerNumber) noexcept
{
    return controllerNumber == 0x40 || controllerNumber == 0x42 || controllerNumber == 0x43;
}
} // namespace

// Setting the value it already has returns early, so a repeated call cuts no notes.
void RumoSynth::setMpe (bool on)
{
    if (on == mpe)
        return;

    mpe = on;
    // The framework's wheel array counts from 0 and MIDI channels from 1, hence the -1.
    zone.reset (lastPitchWheelValues[MpeZone::managerChannel - 1]);
    releaseEverything();
}

NoteExpression RumoSynth::expressionFor (int midiChannel) const noexcept
{
    NoteExpression expression;
    expression.channel = midiChannel;
    // A note event may carry a channel outside 1 to 16, so the index is clamped: channel -1 reads
    // the wheel of channel 1. The expression keeps the channel as it came.
    expression.wheel = lastPitchWheelValues[juce::jlimit (1, 16, midiChannel) - 1];

    if (! mpe || ! zone.isInZone (midiChannel))
        return expression;

    // A member note bends by the manager's wheel at the bend range and by its own
    // channel's at the members'; a note on the manager channel by the manager's alone.
    expression.wheel = zone.getManagerWheel();
    if (zone.isMember (midiChannel))
    {
        expression.bend = zone.bendOf (midiChannel);
        expression.level = zone.levelOf (midiChannel);
        expression.tone = zone.toneOf (midiChannel);
    }
    return expression;
}

// Without MPE the sliding voice keeps the channel and wheel it already has.
void RumoSynth::follow (SlidingVoice* voice, int midiChannel) noexcept
{
    if (auto* rumoVoice = dynamic_cast<RumoVoice*> (voice); mpe && rumoVoice != nullptr)
        rumoVoice->follow (expressionFor (midiChannel));
}

// The action gets the voice's own channel, not the argument: with 0 the voices may sit on
// different channels, and each needs its own value looked up. A released note still in its tail is
// active, so it goes on following.
template <typename Action>
void RumoSynth::forNotesOn (int midiChannel, Action&& action)
{
    for (auto* voice : voices)
    {
        auto* rumoVoice = dynamic_cast<RumoVoice*> (voice);
        if (rumoVoice == nullptr || ! voice->isVoiceActive())
            continue;

        const auto channel = rumoVoice->getExpressionChannel();
        if (midiChannel == 0 ? zone.isInZone (channel) : channel == midiChannel)
            action (*rumoVoice, channel);
    }
}

// The mono keys are forgotten whichever channel the message names; a later note-off for one of
// them no longer matches monoNote and does nothing.
void RumoSynth::allNotesOff (int midiChannel, bool allowTailOff)
{
    heldKeys.clear();
    monoNote = -1;

    if (! mpe || ! zone.isOn() || midiChannel != MpeZone::managerChannel)
    {
        juce::Synthesiser::allNotesOff (midiChannel, allowTailOff);
        return;
    }

    // The framework stops one channel at a time, so the manager's message is repeated for each
    // channel of the zone: with 7 members, the manager's and the 7 after it.
    for (int channel = MpeZone::managerChannel; channel <= MpeZone::managerChannel + zone.getMembers(); ++channel)
        juce::Synthesiser::allNotesOff (channel, allowTailOff);
}

void RumoSynth::handlePitchWheel (int midiChannel, int wheelValue)
{
    if (! mpe)
    {
        juce::Synthesiser::handlePitchWheel (midiChannel, wheelValue);
        return;
    }

    // The zone takes the wheel first, since bendOf below must already see it. The manager's wheel
    // then reaches each note of the zone as a raw position, a member's only the notes on its
    // channel, as a bend factor.
    zone.wheel (midiChannel, wheelValue);
    if (! zone.isInZone (midiChannel))
        juce::Synthesiser::handlePitchWheel (midiChannel, wheelValue);
    else if (midiChannel == MpeZone::managerChannel)
        forNotesOn (0, [wheelValue] (RumoVoice& voice, int) { voice.pitchWheelMoved (wheelValue); });
    else
        forNotesOn (midiChannel, [this] (RumoVoice& voice, int channel) { voice.setNoteBend (zone.bendOf (channel)); });
}

void RumoSynth::handleChannelPressure (int midiChannel, int channelPressureValue)
{
    if (! mpe || ! zone.isMember (midiChannel))
    {
        juce::Synthesiser::handleChannelPressure (midiChannel, channelPressureValue);
        return;
    }

    // Stored before levelOf reads it back. Pressure on the manager channel or outside the zone has
    // gone to the framework above.
    zone.pressure (midiChannel, channelPressureValue);
    forNotesOn (midiChannel, [this] (RumoVoice& voice, int channel) { voice.setPressure (zone.levelOf (channel)); });
}

void RumoSynth::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    if (! mpe)
    {
        juce::Synthesiser::handleController (midiChannel, controllerNumber, controllerValue);
        return;
    }

    // The zone sees each controller before anything else, as it may be part of a message that
    // changes the zone itself.
    switch (zone.controller (midiChannel, controllerNumber, controllerValue))
    {
        case MpeZone::Change::layout:
            // The channels mean something else now: nothing is left following one.
            releaseEverything();
            // No return here: the same controller still goes on to the checks below and to the
            // framework.
            break;
        case MpeZone::Change::memberBendRange:
            // The range is shared, so notes on all member channels are recomputed; one on the
            // manager channel has no member bend and gets 1.0, which leaves its pitch alone.
            forNotesOn (0,
                        [this] (RumoVoice& voice, int channel)
                        { voice.setNoteBend (zone.isMember (channel) ? zone.bendOf (channel) : 1.0); });
            break;
        case MpeZone::Change::nothing:
            break;
    }

    if (controllerNumber == 74 && zone.isMember (midiChannel))
        forNotesOn (midiChannel, [this] (RumoVoice& voice, int channel) { voice.setTimbre (zone.toneOf (channel)); });

    // The manager's pedals hold every note of the zone.
    if (zone.isOn() && midiChannel == MpeZone::managerChannel && isPedal (controllerNumber))
    {
        for (int channel = MpeZone::managerChannel; channel <= MpeZone::managerChannel + zone.getMembers(); ++channel)
            juce::Synthesiser::handleController (channel, controllerNumber, controllerValue);
        // The loop has already covered the manager channel; going on would deliver the pedal to it
        // twice.
        return;
    }

    juce::Synthesiser::handleController (midiChannel, controllerNumber, controllerValue);
}
