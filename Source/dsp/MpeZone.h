#pragma once

#include <array>

// MIDI Polyphonic Expression's lower zone: the manager channel 1, whose bend,
// pedals and all-notes-off reach every note of the zone, and its member channels
// 2 up to 1 + members, one note each, whose bend, channel pressure and CC 74 are
// that note's own. The zone spans 2-16 until a configuration message (RPN 6 on
// the manager channel) says otherwise; 0 members turns it off, and every channel
// plays as without it. What each channel last sent is kept here, so a note starts
// with its channel's expression, as the wheel does without the zone.
//
// Fixed arrays only: the rendering thread reads MIDI into it without allocating.
class MpeZone
{
public:
    static constexpr int managerChannel = 1;
    static constexpr int mostMembers = 15;
    static constexpr int defaultMemberBendRange = 48; // semitones
    static constexpr int widestMemberBendRange = 96;

    // The whole zone, every channel at rest: no pressure, CC 74 at its centre.
    void reset (int managerWheel) noexcept;

    bool isOn() const noexcept { return members > 0; }
    int getMembers() const noexcept { return members; }
    bool isMember (int channel) const noexcept
    {
        return channel > managerChannel && channel <= managerChannel + members;
    }
    bool isInZone (int channel) const noexcept { return isOn() && (channel == managerChannel || isMember (channel)); }
    int getMemberBendRange() const noexcept { return memberBendRange; }
    int getManagerWheel() const noexcept { return managerWheel; }

    // What a controller changed beyond its channel's value.
    enum class Change
    {
        nothing,
        layout,         // the number of members
        memberBendRange // every member note's bend range
    };

    // A controller on a channel: registered parameter numbers (CC 101, 100, then
    // data entry CC 6) configure the zone (RPN 6 on the manager channel, 0 to 15
    // members: more are 15) and the member channels' bend range (RPN 0 on a member
    // channel, in whole semitones, at most 96); CC 74 is the channel's timbre.
    Change controller (int channel, int number, int value) noexcept;

    void wheel (int channel, int position) noexcept;
    void pressure (int channel, int value) noexcept;

    // A member note's own part, from its channel's last values: its bend as a
    // frequency factor, its level from the pressure (1 at none, twice at full)
    // and its share of the tone's cutoff from CC 74 (1 at 64, two octaves either way).
    double bendOf (int channel) const noexcept;
    float levelOf (int channel) const noexcept;
    float toneOf (int channel) const noexcept;

private:
    static constexpr int numChannels = 16;
    static constexpr int noParameter = 0x3fff; // the null RPN

    struct Channel
    {
        int wheel = 8192, pressure = 0, timbre = 64;
        int parameter = noParameter; // the registered parameter number data entry sets
    };

    Channel& at (int channel) noexcept;
    const Channel& at (int channel) const noexcept;

    std::array<Channel, numChannels> channels{};
    int members = mostMembers;
    int memberBendRange = defaultMemberBendRange;
    int managerWheel = 8192;
};
