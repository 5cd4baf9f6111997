#include "instance/Instance.h"

Instance::Instance (juce::AudioProcessor& owner, InstanceState& instanceState)
    : processor (owner)
    , state (instanceState)
    , history ({ processor.getParameters(),
                 [this] { return state.snapshot(); },
                 [this] (const EditHistory::Snapshot& snapshot) { state.restore (snapshot); } })
    , midiLearn (processor, processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone, &state, &history)
{
}
