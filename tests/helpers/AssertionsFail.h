#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <iostream>

namespace testing_helpers
{
// The process's logger while it lives: a framework assertion stops the run
// there, naming its file and line, so a test that breaks one of
// the framework's preconditions fails instead of printing a line and passing.
// It is for a process that shuts the framework down before it ends: the
// framework's leak detector reports what outlives it, as an assertion.
// The framework logs its assertions only in the sanitizer builds
// (JUCE_LOG_ASSERTIONS), where Debug keeps them; elsewhere this only prints.
class AssertionsFail final : public juce::Logger
{
public:
    AssertionsFail() { juce::Logger::setCurrentLogger (this); }
    ~AssertionsFail() override { juce::Logger::setCurrentLogger (nullptr); }

private:
    void logMessage (const juce::String& message) override
    {
        std::cerr << message << std::endl;
        if (message.startsWith ("JUCE Assertion failure"))
        {
            std::cerr << "a framework assertion failed: stopping" << std::endl;
            std::abort();
        }
    }
};
} // namespace testing_helpers
