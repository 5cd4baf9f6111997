#pragma once

// A stand-in for an instance and for its format's client and host, as far as
// parameter values go: what the refresh of the host's values is tested against.

#include "host/HostValueRefresh.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace fake_host
{
// Three parameters and nothing else: the refresh is all this knows of an instance.
struct ThreeValues final : juce::AudioProcessor
{
    ThreeValues()
    {
        for (auto id : { "a", "b", "c" })
            addParameter (new juce::AudioParameterFloat (juce::ParameterID{ id, 1 }, id, 0.0f, 1.0f, 0.5f));
    }

    void set (std::initializer_list<float> values)
    {
        int i = 0;
        for (auto value : values)
            getParameters()[i++]->setValueNotifyingHost (value);
    }

    std::vector<float> values() const
    {
        std::vector<float> all;
        for (auto* param : getParameters())
            all.push_back (param->getValue());
        return all;
    }

    const juce::String getName() const override { return "three"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// A format's client and its host as far as values go: a change told on the
// message thread reaches the host at once; one told elsewhere waits for a block
// that never comes here; none reaches it while a state is restored, after which
// the host reads every value afresh.
struct FakeHost final : juce::AudioProcessorListener
{
    explicit FakeHost (ThreeValues& p)
        : processor (p)
        , shown (p.values())
    {
        processor.addListener (this);
    }
    ~FakeHost() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (whenTold != nullptr)
            whenTold (index);
        if (restoring || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;
        shown[static_cast<size_t> (index)] = value;
        ++toldOnMessageThread;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void restore (HostValueRefresh& refresh, std::initializer_list<float> values)
    {
        restoring = true;
        refresh.restoreState ([&] { processor.set (values); });
        restoring = false;
        shown = processor.values();
    }

    ThreeValues& processor;
    std::vector<float> shown;
    std::atomic<int> toldOnMessageThread{ 0 };
    std::atomic<bool> restoring{ false };
    std::function<void (int index)> whenTold; // what else the host does when told, on any thread
};

// A program setting the values, as the processor's does, on the message thread
// or on a host's own thread.
enum class Thread
{
    message,
    other
};

inline void
chooseProgram (ThreeValues& processor, HostValueRefresh& refresh, Thread where, std::initializer_list<float> values)
{
    const auto choose = [&]
    {
        processor.set (values);
        refresh.valuesChanged();
    };

    if (where == Thread::message)
        choose();
    else
        std::thread (choose).join();
}
} // namespace fake_host
