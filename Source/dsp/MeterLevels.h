#pragma once

#include <atomic>

// Levels the audio thread publishes for the editor's meter. Relaxed loads and
// stores are enough: the meter accepts a value up to one block old.
struct MeterLevels
{
    std::atomic<float> auxPeak{ 0.0f };
    std::atomic<float> peak{ 0.0f };
    std::atomic<float> auxAmount{ 0.0f };
};
