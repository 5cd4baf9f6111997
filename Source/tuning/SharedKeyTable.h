#pragma once

#include "dsp/KeyTable.h"

#include <atomic>
#include <cstdint>
#include <optional>

// A key table handed from the thread that loads a scale to the audio thread
// without a lock: a sequence count, odd while a table is being written, tells
// the reader whether the copy it took is whole. A reader that caught a write
// keeps what it had and tries again at its next block.
//
// Each value is stored with release and read with acquire, so a reader that sees
// any value of a write also sees that write's odd count when it reads the count
// again after the values (no fences: the thread sanitizer does not model them).
class SharedKeyTable
{
public:
    // One writer at a time: the caller serialises them.
    void publish (const KeyTable& table) noexcept
    {
        sequence.fetch_add (1, std::memory_order_relaxed);
        for (size_t key = 0; key < table.hertz.size(); ++key)
            hertz[key].store (table.hertz[key], std::memory_order_release);
        inUse.store (table.inUse, std::memory_order_release);
        sequence.fetch_add (1, std::memory_order_release);
    }

    // A copy of the table when a whole new one was published since the sequence
    // count `seen`, which then moves on. Audio thread: no lock, no wait.
    std::optional<KeyTable> collect (std::uint32_t& seen) const noexcept
    {
        const auto before = sequence.load (std::memory_order_acquire);
        if (before == seen || (before & 1u) != 0)
            return {};

        KeyTable copy;
        for (size_t key = 0; key < copy.hertz.size(); ++key)
            copy.hertz[key] = hertz[key].load (std::memory_order_acquire);
        copy.inUse = inUse.load (std::memory_order_acquire);

        if (sequence.load (std::memory_order_relaxed) != before)
            return {};

        seen = before;
        return copy;
    }

private:
    std::array<std::atomic<double>, 128> hertz{};
    std::atomic<bool> inUse{ false };
    std::atomic<std::uint32_t> sequence{ 0 };
};
