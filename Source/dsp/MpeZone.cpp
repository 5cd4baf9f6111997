/*
 * Keeps the last wheel, pressure and CC 74 of each channel, and turns them into factors for pitch,
 * level and tone when asked. Controllers also select a registered parameter per channel, which a
 * later data entry applies to the zone. Out-of-range channels and values are clamped, so the array
 * index always holds.
 */
#include "dsp/MpeZone.h"

#include "dsp/PortableMath.h"
#include "dsp/VoiceBank.h"

#include <algorithm>

void MpeZone::reset (int wheelOfManager) noexcept
{
    channels.fill ({});
    members = mostMembers;
    memberBendRange = defaultMemberBendRange;
    managerWheel = std::clamp (wheelOfManager, 0, 16383);
}

MpeZone::Channel& MpeZone::at (int channel) noexcept
{
    return channels[static_cast<size_t> (std::clamp (channel, 1, numChannels) - 1)];
}

const MpeZone::Channel& MpeZone::at (int channel) const noexcept
{
    return channels[static_cast<size_t> (std::clamp (channel, 1, numChannels) - 1)];
}

MpeZone::Change MpeZone::controller (int channel, int number, int value) noexcept
{
    auto& c = at (channel);
    value = std::clamp (value, 0, 127);

    switch (number)
    {
        case 101:
            // The number arrives in two halves, seven bits each. From the null 0x3fff, CC 101 at 0
            // gives 0x7f and CC 100 at 6 then gives 6, so a half-sent number matches neither
            // parameter below.
            c.parameter = (value << 7) | (c.parameter & 0x7f);
            return Change::nothing;
        case 100:
            c.parameter = (c.parameter & ~0x7f) | value;
            return Change::nothing;
        case 99:
        case 98:
            c.parameter = noParameter;
            return Change::nothing; // a non-registered one: none of ours
        case 74:
            c.timbre = value;
            return Change::nothing;
        case 6:
            break;
        default:
            return Change::nothing;
    }

    if (c.parameter == 6 && channel == managerChannel)
    {
        // A configuration message sets the members' bend range back to its default too.
        const auto before = members;
        members = std::min (value, mostMembers);
        memberBendRange = defaultMemberBendRange;
        // A layout change implies the range reset as well; with the same member count, the range
        // is still reported, since it may have moved.
        return members != before ? Change::layout : Change::memberBendRange;
    }

    if (c.parameter == 0 && isMember (channel))
    {
        memberBendRange = std::min (value, widestMemberBendRange);
        return Change::memberBendRange;
    }

    return Change::nothing;
}

void MpeZone::wheel (int channel, int position) noexcept
{
    position = std::clamp (position, 0, 16383);
    at (channel).wheel = position;
    if (channel == managerChannel)
        managerWheel = position;
}

void MpeZone::pressure (int channel, int value) noexcept { at (channel).pressure = std::clamp (value, 0, 127); }

double MpeZone::bendOf (int channel) const noexcept
{
    return VoiceBank::bendFactor (memberBendRange, at (channel).wheel);
}

float MpeZone::levelOf (int channel) const noexcept
{
    return 1.0f + static_cast<float> (at (channel).pressure) / 127.0f;
}

float MpeZone::toneOf (int channel) const noexcept
{
    const auto timbre = at (channel).timbre;
    // CC 74 at 0 gives 2^-2 = 0.25, at 96 gives 2, and at 127 just under 4; the centre skips the
    // power and is exactly 1.
    return timbre == 64 ? 1.0f : static_cast<float> (PortableMath::exp2 ((timbre - 64) / 32.0));
}
