#pragma once

#include <array>
#include <cstddef>

// The frequency each MIDI key plays when the keys follow a scale of their own;
// when not in use, every key sounds in equal temperament from A4 = 440 Hz. A key
// of a scale's table at 0 Hz is unmapped and plays nothing.
struct KeyTable
{
    std::array<double, 128> hertz{};
    bool inUse = false;

    bool sounds (int key) const noexcept
    {
        return ! inUse || (key >= 0 && key < 128 && hertz[static_cast<std::size_t> (key)] > 0.0);
    }

    bool operator== (const KeyTable& other) const noexcept { return inUse == other.inUse && hertz == other.hertz; }
    bool operator!= (const KeyTable& other) const noexcept { return ! (*this == other); }
};
