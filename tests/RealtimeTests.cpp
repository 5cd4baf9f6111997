#include "PluginEditor.h"
#include "helpers/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Every allocation in this test program goes through these, so a test can
// count the ones made on its own thread while it watches.
namespace
{
thread_local bool watching = false;
thread_local int allocationsSeen = 0;

void* allocate (std::size_t size)
{
    if (watching)
        ++allocationsSeen;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

struct AllocationWatch
{
    AllocationWatch() { allocationsSeen = 0, watching = true; }
    ~AllocationWatch() { watching = false; }
};
} // namespace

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

// Blocks with notes, automation and program changes between them, with the
// window open or closed; the allocations made inside processBlock are counted.
int allocationsInProcessBlock (bool windowOpen)
{
    auto processor = makePreparedProcessor (48000.0, 512);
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

        {
            const AllocationWatch watch;
            processor->processBlock (buffer, midi);
            allocations += allocationsSeen;
        }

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
        ASSERT_EQ (allocationsSeen, 1) << "the counting hook is in place";
    }

    EXPECT_EQ (allocationsInProcessBlock (false), 0);
    EXPECT_EQ (allocationsInProcessBlock (true), 0) << "with the window open, showing the last hit";
}
