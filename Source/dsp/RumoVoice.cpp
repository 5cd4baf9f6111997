/*
 * Turns the framework's calls on one voice into writes to that voice's lane in the shared bank,
 * which does the rendering. Starting a note fills the lane from the parameters, the note shape and
 * the starting expression and id that RumoSynth sets in the bank just beforehand. While the note
 * sounds, the setters change single lane values, and a release only swaps decay factors. The voice
 * stays active until a render reports its lane silent or it is stopped without a tail.
 */
#include "dsp/RumoVoice.h"

#include "dsp/PortableMath.h"

#include <algorithm>
#include <cmath>

bool RumoVoice::canPlaySound (juce::SynthesiserSound* sound) { return dynamic_cast<RumoSound*> (sound) != nullptr; }

void RumoVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition)
{
    auto& s = bank.getLanes();
    const auto& params = bank.getParams();
    const auto& shape = bank.getShape();
    const auto l = static_cast<size_t> (lane);
    const auto rate = getSampleRate();

    // A note started with the wheel bent starts bent.
    const auto& expression = bank.getStartingExpression();
    // A negative wheel means the expression brings none, and the framework's position stands in.
    s.wheel[l] = expression.wheel >= 0 ? expression.wheel : currentPitchWheelPosition;
    channel = expression.channel;

    const auto gain = velocity * shape.velocitySensitivity + shape.velocityFloor;
    const auto freq = bank.pitchOf (midiNoteNumber);

    // A stolen or reused voice glides from the pitch it had, or from the last
    // note's as the glide mode says.
    const auto from = bank.glideStartFor (lane);
    // The note starts on its own pitch when there is none to glide from or the glide is as good as
    // off. The distance on the next line is measured from this value, so it must be set first.
    s.freq[l] = from <= 0.0 || params.glide->load() < VoiceConstants::glideOffBelow ? freq : from;
    s.octaves[l] = VoiceBank::octavesBetween (s.freq[l], freq);
    // -1 marks that no glissando step has been taken; slideTo tests for it.
    s.step[l] = -1;

    if (shape.restartPhase)
        s.phase[l] = 0.0;

    s.target[l] = freq;
    // The product setVolume and setPressure rebuild, with the volume still at 1. The punch below
    // takes the gain without the expression's level.
    s.gain[l] = gain * expression.level;
    s.noteGain[l] = gain;
    s.noteBend[l] = expression.bend;
    s.volume[l] = 1.0f;
    s.pressure[l] = expression.level;
    s.timbre[l] = expression.tone;
    s.noteId[l] = bank.getStartingNoteId();
    s.tuning[l] = 1.0;
    s.pitch[l] = 1.0f;
    s.amp[l] = 1.0f;
    s.fadeIn[l] = bank.takeFadeIn (lane) ? 1.0f : 0.0f;
    s.punch[l] = params.punch->load() * gain * NoteShape::velocityScale (shape.velocityToPunch, velocity);
    s.depthScale[l] = NoteShape::velocityScale (shape.velocityToSweep, velocity);
    s.toneScale[l] = NoteShape::velocityScale (shape.velocityToTone, velocity);
    // The per-sample factor that falls to 1/e over the sweep time: 0.05 s at 48 kHz is 2400
    // samples, so exp(-1/2400), about 0.99958.
    s.pitchCoef[l] = static_cast<float> (PortableMath::exp (-1.0 / (rate * shape.sweepSeconds)));
    s.release[l] = 1.0f;

    // A held note keeps its level until the release, then decays as a one-shot note would from its start.
    auto decaySeconds = params.decay->load();
    // The lower limit applies only when velocity shapes the decay; otherwise the parameter is used
    // as it is.
    if (shape.velocityToDecay > 0.0f)
        decaySeconds = std::max (VoiceConstants::shortestDecaySeconds,
                                 decaySeconds * NoteShape::velocityScale (shape.velocityToDecay, velocity));
    const auto decay = static_cast<float> (PortableMath::exp (-1.0 / (decaySeconds * rate)));
    // A factor of 1 holds the level, with the real decay set aside for stopNote; the 0 of a
    // one-shot tells stopNote there is nothing to swap in.
    s.ampCoef[l] = shape.hold ? 1.0f : decay;
    s.decayOnRelease[l] = shape.hold ? decay : 0.0f;
    bank.noteStarted (lane);
}

void RumoVoice::stopNote (float, bool allowTailOff)
{
    auto& s = bank.getLanes();
    const auto l = static_cast<size_t> (lane);

    if (allowTailOff)
    {
        // Clearing the stored decay makes this a one-time swap: a second stop with tail-off, as
        // from a mode change, falls through to the short release.
        if (s.decayOnRelease[l] > 0.0f)
        {
            s.ampCoef[l] = s.decayOnRelease[l];
            s.decayOnRelease[l] = 0.0f;
            return;
        }

        s.release[l] =
            static_cast<float> (PortableMath::exp (-1.0 / (getSampleRate() * VoiceConstants::releaseSeconds)));
        return;
    }

    // The bank takes the lane over while it still has its level, before the next line zeroes it.
    bank.handOver (lane);
    s.amp[l] = 0.0f;
    s.decayOnRelease[l] = 0.0f;
    clearCurrentNote();
}

// Moves only the pitch target; envelope, phase and gain run on, so there is no new attack.
void RumoVoice::slideTo (int midiNoteNumber) noexcept
{
    auto& s = bank.getLanes();
    const auto l = static_cast<size_t> (lane);
    const auto target = bank.pitchOf (midiNoteNumber);

    // From wherever the glide has got to: a glissando's glide goes on behind its steps.
    const auto stepping = s.step[l] >= 0 && bank.getShape().glissando;
    s.octaves[l] = VoiceBank::octavesBetween (stepping ? s.slide[l] : s.freq[l], target);
    s.target[l] = target;

    if (bank.getParams().glide->load() < VoiceConstants::glideOffBelow)
    {
        // With the glide off the pitch jumps, and -1 drops any glissando step so the next slide
        // starts from freq.
        s.freq[l] = s.target[l];
        s.step[l] = -1;
    }
}

int RumoVoice::getNoteId() const noexcept { return bank.getLanes().noteId[static_cast<size_t> (lane)]; }

void RumoVoice::setTuning (double semitones) noexcept
{
    // A non-finite value counts as 0 semitones, and the limit is ten octaves either way. 12
    // semitones give a factor of 2, 0 gives 1.
    bank.getLanes().tuning[static_cast<size_t> (lane)] =
        PortableMath::exp2 (juce::jlimit (-120.0, 120.0, std::isfinite (semitones) ? semitones : 0.0) / 12.0);
}

void RumoVoice::setVolume (double amplitude) noexcept
{
    auto& s = bank.getLanes();
    const auto l = static_cast<size_t> (lane);
    s.volume[l] = static_cast<float> (juce::jlimit (0.0, 4.0, std::isfinite (amplitude) ? amplitude : 1.0));
    // Rebuilt from the note's own gain, so repeated changes don't pile up: 0.5 × 2 × 0.8 is 0.8.
    // Keep it the same product as in setPressure.
    s.gain[l] = s.noteGain[l] * s.volume[l] * s.pressure[l];
}

void RumoVoice::setNoteBend (double factor) noexcept { bank.getLanes().noteBend[static_cast<size_t> (lane)] = factor; }

void RumoVoice::setPressure (float level) noexcept
{
    auto& s = bank.getLanes();
    const auto l = static_cast<size_t> (lane);
    s.pressure[l] = level;
    s.gain[l] = s.noteGain[l] * s.volume[l] * level;
}

void RumoVoice::setTimbre (float toneFactor) noexcept
{
    bank.getLanes().timbre[static_cast<size_t> (lane)] = toneFactor;
}

void RumoVoice::follow (const NoteExpression& expression) noexcept
{
    // From here on forNotesOn finds the voice under the new channel. A negative wheel below leaves
    // the present one in place.
    channel = expression.channel;
    if (expression.wheel >= 0)
        pitchWheelMoved (expression.wheel);
    setNoteBend (expression.bend);
    setPressure (expression.level);
    setTimbre (expression.tone);
}

void RumoVoice::pitchWheelMoved (int newPosition) { bank.getLanes().wheel[static_cast<size_t> (lane)] = newPosition; }

void RumoVoice::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // A mask with this lane's bit alone, 8 for lane 3; a non-zero result means the lane fell
    // silent, and the voice becomes free.
    if (bank.render (1u << lane, buffer, startSample, numSamples) != 0)
        clearCurrentNote();
}
