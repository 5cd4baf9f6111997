#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

// MIDI controllers as the audio thread hears them, for the message thread to act
// on: per controller (0 to 119) its latest value and the lowest and highest since
// the message thread last looked, so a controller that swept past a value between
// two looks is seen to have passed it. One writer (the audio thread) and one
// reader (the message thread), on atomics alone: the audio thread never waits for
// the reader, which only ever empties a slot.
class ControllerInbox
{
public:
    static constexpr int numControllers = 120;

    struct Moves
    {
        int latest = 0, lowest = 0, highest = 0; // 0 to 127
    };

    // Audio thread: a controller's value arrived.
    void hear (int controller, int value) noexcept
    {
        if (controller < 0 || controller >= numControllers || value < 0 || value > 127)
            return;

        auto& slot = slots[static_cast<size_t> (controller)];
        auto held = slot.load (std::memory_order_relaxed);
        std::uint32_t merged = 0;
        do
        {
            merged = held == 0 ? pack (value, value, value)
                               : pack (value, std::min (value, lowestOf (held)), std::max (value, highestOf (held)));
        } while (! slot.compare_exchange_weak (held, merged, std::memory_order_release, std::memory_order_relaxed));

        lastHeard.store (controller, std::memory_order_relaxed);
    }

    // Message thread: what a controller did since the last look, if it moved.
    std::optional<Moves> take (int controller) noexcept
    {
        if (controller < 0 || controller >= numControllers)
            return std::nullopt;

        const auto held = slots[static_cast<size_t> (controller)].exchange (0, std::memory_order_acquire);
        if (held == 0)
            return std::nullopt;
        return Moves{ latestOf (held), lowestOf (held), highestOf (held) };
    }

    // Whether a controller's moves wait for the message thread's look.
    bool holds (int controller) const noexcept
    {
        return controller >= 0 && controller < numControllers &&
               slots[static_cast<size_t> (controller)].load (std::memory_order_acquire) != 0;
    }

    // Message thread: the controller heard last since the last call, or -1.
    int takeLastHeard() noexcept { return lastHeard.exchange (-1, std::memory_order_relaxed); }

    // Message thread: forgets everything heard so far.
    void clear() noexcept
    {
        for (auto& slot : slots)
            slot.store (0, std::memory_order_relaxed);
        lastHeard.store (-1, std::memory_order_relaxed);
    }

    // The controllers a binding takes, which then mean nothing else to the
    // instrument: set by the message thread, read by the audio thread.
    void setTaken (std::uint64_t low, std::uint64_t high) noexcept
    {
        takenLow.store (low, std::memory_order_relaxed);
        takenHigh.store (high, std::memory_order_relaxed);
    }
    std::uint64_t getTakenLow() const noexcept { return takenLow.load (std::memory_order_relaxed); }
    std::uint64_t getTakenHigh() const noexcept { return takenHigh.load (std::memory_order_relaxed); }

private:
    // Bit 21 marks a slot that holds news; 0 is an empty slot.
    static constexpr std::uint32_t pack (int latest, int lowest, int highest) noexcept
    {
        return (1u << 21) | (static_cast<std::uint32_t> (latest) << 14) | (static_cast<std::uint32_t> (lowest) << 7) |
               static_cast<std::uint32_t> (highest);
    }
    static constexpr int latestOf (std::uint32_t held) noexcept { return static_cast<int> ((held >> 14) & 0x7f); }
    static constexpr int lowestOf (std::uint32_t held) noexcept { return static_cast<int> ((held >> 7) & 0x7f); }
    static constexpr int highestOf (std::uint32_t held) noexcept { return static_cast<int> (held & 0x7f); }

    std::array<std::atomic<std::uint32_t>, numControllers> slots{};
    std::atomic<int> lastHeard{ -1 };
    std::atomic<std::uint64_t> takenLow{ 0 }, takenHigh{ 0 };

    static_assert (std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free,
                   "the audio thread takes no lock");
};
