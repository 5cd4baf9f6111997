#include "PluginEditor.h"
#include "helpers/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <thread>

// Every allocation in this test program goes through these, so a test can
// count the ones made on its own thread while it watches: operator new, and the
// C library's functions, which the framework's arrays call and which the link
// wraps (--wrap) for every object of this program.
namespace
{
thread_local bool watching = false;
thread_local int allocationsSeen = 0;

void countIfWatching() noexcept
{
    if (watching)
        ++allocationsSeen;
}

extern "C" void* __real_malloc (std::size_t);

void* allocate (std::size_t size)
{
    countIfWatching();

    if (auto* p = __real_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

struct AllocationWatch
{
    AllocationWatch() { allocationsSeen = 0, watching = true; }
    ~AllocationWatch() { watching = false; }
};
} // namespace

extern "C"
{
    void* __real_calloc (std::size_t, std::size_t);
    void* __real_realloc (void*, std::size_t);
    void __real_free (void*);

    // What the linker's --wrap sends every call of the C allocator to.
    void* __wrap_malloc (std::size_t size);
    void* __wrap_calloc (std::size_t n, std::size_t size);
    void* __wrap_realloc (void* p, std::size_t size);
    void __wrap_free (void* p);

    void* __wrap_malloc (std::size_t size)
    {
        countIfWatching();
        return __real_malloc (size);
    }
    void* __wrap_calloc (std::size_t n, std::size_t size)
    {
        countIfWatching();
        return __real_calloc (n, size);
    }
    void* __wrap_realloc (void* p, std::size_t size)
    {
        countIfWatching();
        return __real_realloc (p, size);
    }
    void __wrap_free (void* p)
    {
        if (p != nullptr)
            countIfWatching();
        __real_free (p);
    }
}

// These replace the global operators, so malloc and free pair up by design.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
// clang declares the sized forms only with -fsized-deallocation.
#if defined(__clang__)
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic pop
#endif

using namespace testing_helpers;

namespace
{

// Blocks on a thread of their own with notes (more at once than there are
// voices), malformed MIDI, automation, program changes and restored states between them, with
// the window open or closed; the allocations and frees made inside processBlock
// are counted.
int allocationsInProcessBlock (bool windowOpen)
{
    auto processor = makePreparedProcessor (48000.0, 512);
    std::vector<juce::MemoryBlock> states;
    for (const auto mode : { Settings::VoiceMode::mono, Settings::VoiceMode::poly })
    {
        processor->setSettings ({ mode, 12 }, juce::dontSendNotification);
        processor->setCurrentProgram (static_cast<int> (states.size()) + 1);
        states.push_back (stateOf (*processor));
    }

    std::unique_ptr<RumoEditor> editor (windowOpen ? dynamic_cast<RumoEditor*> (processor->createEditor()) : nullptr);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    juce::Random random (3);
    int allocations = 0;

    for (int block = 0; block < 1000; ++block)
    {
        // Between blocks, as a host and the editor would: notes, automation, programs.
        midi.clear();
        if (block % 7 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 24 + random.nextInt (60), random.nextFloat()),
                           random.nextInt (512));
        if (block % 11 == 0)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 100);
        if (block % 13 == 0)
            processor->keyboardState.noteOn (1, 48, 1.0f);
        if (block % 17 == 0)
            processor->keyboardState.allNotesOff (1);
        if (block % 5 == 0)
            for (auto* param : processor->getParameters())
                param->setValueNotifyingHost (random.nextFloat());
        if (block % 50 == 0)
            processor->setCurrentProgram (block / 50 % 6);
        if (block % 23 == 0)
            for (int i = 0; i < 6; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 30 + 5 * i, 1.0f), 10 * i);
        if (block % 19 == 0)
        {
            // A note-on cut short, which the block then plays without.
            const juce::uint8 cutShort[] = { 0x90, 50 };
            midi.addEvent (cutShort, 2, 5);
        }
        if (block % 40 == 20)
            restore (*processor, states[static_cast<size_t> (block / 40 % 2)]);

        std::thread (
            [&]
            {
                const AllocationWatch watch;
                processor->processBlock (buffer, midi);
                allocations += allocationsSeen;
            })
            .join();

        // The window takes the last hit from the audio thread between blocks.
        if (editor != nullptr)
            editor->tick();
    }

    if (editor != nullptr)
        processor->editorBeingDeleted (editor.get());
    return allocations;
}

} // namespace

TEST (Realtime, ProcessBlockNeverAllocates)
{
    {
        const AllocationWatch selfCheck;
        delete new int (1);
        void* volatile allocated = std::malloc (8); // volatile: the pair is not optimised away
        std::free (allocated);
        ASSERT_EQ (allocationsSeen, 4) << "the counting hooks are in place";
    }

    EXPECT_EQ (allocationsInProcessBlock (false), 0);
    EXPECT_EQ (allocationsInProcessBlock (true), 0) << "with the window open, showing the last hit";
}
