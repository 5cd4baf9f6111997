#pragma once

#include "dsp/Memo.h"
#include "dsp/RumoVoice.h"
#include "dsp/VoiceLanes.h"

#include <array>
#include <memory>

// The voices' state and their rendering, side by side. Each voice the bank makes
// keeps its state in a lane here; a block steps every sounding lane at once on
// the current vector-math path and adds each lane's output in lane order, so the
// sum is the one the voices make one after another, bit for bit.
class VoiceBank
{
public:
    static constexpr int capacity = VoiceLanes::size;

    // The parameter values live on with the caller, who owns them.
    explicit VoiceBank (const VoiceParams& voiceParams) noexcept
        : params (voiceParams)
    {
    }

    // A voice on the next free lane, for a synthesiser to own; the bank must
    // outlive its rendering. Null once every lane has its voice.
    std::unique_ptr<RumoVoice> createVoice();
    int size() const noexcept { return count; }

    // The rate the voices run at; every tone filter starts again from rest.
    void prepare (double sampleRate) noexcept;

    // Adds the sounding voices among `lanesToRender` (bit n: the voice on lane n) to
    // the buffer's first two channels; a voice that falls silent frees itself.
    void render (unsigned lanesToRender, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    const VoiceParams& getParams() const noexcept { return params; }
    VoiceLanes& getLanes() noexcept { return lanes; }

private:
    const VoiceParams& params;
    VoiceLanes lanes;
    ToneFilter filter;
    Memo<float, double> glideCoefficient;
    std::array<RumoVoice*, capacity> voices{};
    int count = 0;
    double sampleRate = 44100.0;
};
