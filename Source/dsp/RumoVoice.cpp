#include "dsp/RumoVoice.h"

#include "dsp/PortableMath.h"

#include <cmath>

bool RumoVoice::canPlaySound (juce::SynthesiserSound* sound) { return dynamic_cast<RumoSound*> (sound) != nullptr; }

void RumoVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition)
{
    auto& s = bank.getLanes();
    const auto& params = bank.getParams();
    const auto l = static_cast<size_t> (lane);
    const auto rate = getSampleRate();

    s.wheel[l] = currentPitchWheelPosition; // a note started with the wheel bent starts bent

    const auto gain = velocity * (1.0f - VoiceConstants::velocityFloor) +
                      VoiceConstants::velocityFloor; // 1 - 0.4f rounds to exactly 0.6f
    const auto freq = PortableMath::noteInHertz (midiNoteNumber);

    // A stolen or reused voice glides from the pitch it had.
    if (s.freq[l] <= 0.0 || params.glide->load() < VoiceConstants::glideOffBelow)
        s.freq[l] = freq;

    s.target[l] = freq;
    s.gain[l] = gain;
    s.pitch[l] = 1.0f;
    s.amp[l] = 1.0f;
    s.punch[l] = params.punch->load() * gain;
    s.ampCoef[l] = static_cast<float> (PortableMath::exp (-1.0 / (params.decay->load() * rate)));
    s.pitchCoef[l] = static_cast<float> (PortableMath::exp (-1.0 / (rate * VoiceConstants::sweepSeconds)));
    s.release[l] = 1.0f;
}

void RumoVoice::stopNote (float, bool allowTailOff)
{
    auto& s = bank.getLanes();

    if (allowTailOff)
    {
        s.release[static_cast<size_t> (lane)] =
            static_cast<float> (PortableMath::exp (-1.0 / (getSampleRate() * VoiceConstants::releaseSeconds)));
        return;
    }

    s.amp[static_cast<size_t> (lane)] = 0.0f;
    clearCurrentNote();
}

void RumoVoice::slideTo (int midiNoteNumber) noexcept
{
    auto& s = bank.getLanes();
    const auto l = static_cast<size_t> (lane);
    s.target[l] = PortableMath::noteInHertz (midiNoteNumber);

    if (bank.getParams().glide->load() < VoiceConstants::glideOffBelow)
        s.freq[l] = s.target[l];
}

void RumoVoice::pitchWheelMoved (int newPosition) { bank.getLanes().wheel[static_cast<size_t> (lane)] = newPosition; }

void RumoVoice::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (bank.render (1u << lane, buffer, startSample, numSamples) != 0)
        clearCurrentNote();
}
