#include "dsp/VoiceBank.h"

#include "dsp/PortableMath.h"
#include "dsp/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <functional>

void VoiceBank::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    filter.prepare (sampleRate);
    glideCoefficient.reset();
    std::fill (std::begin (lanes.ic1), std::end (lanes.ic1), 0.0f);
    std::fill (std::begin (lanes.ic2), std::end (lanes.ic2), 0.0f);
    std::fill (std::begin (tails.amp), std::end (tails.amp), 0.0f);
    tailsMaySound = false;
    stealFade = static_cast<float> (PortableMath::exp (-1.0 / (VoiceConstants::stealFadeSeconds * sampleRate)));
    fadeInNext = 0;
}

VoiceBlock VoiceBank::blockFor (VoiceLanes& sounding, unsigned active) noexcept
{
    const auto tone = params.tone->load();
    filter.setCutoff (tone);
    const auto coefficients = filter.getCoefficients();
    const auto glide = params.glide->load();
    VoiceBlock block;
    block.depth = static_cast<double> (params.sweep->load()) * VoiceConstants::sweepDepth;
    block.glide = glideCoefficient.get (glide, [this] (float g) { return glideFactor (g, sampleRate); });
    block.secondsPerSample = 1.0 / sampleRate; // a multiply per sample instead of a divide
    block.punchDecay = VoiceConstants::punchDecay;
    block.twoPi = VoiceConstants::oscillatorTwoPi;
    block.a1 = coefficients.a1;
    block.a2 = coefficients.a2;
    block.a3 = coefficients.a3;
    block.fadeInDecay = stealFade;

    // Bend multiplies the swept, gliding frequency; unbent it is exactly 1, which
    // leaves every sample as it is without the wheel. A settled glide adds nothing
    // that survives rounding: the frequency no longer changes, and the loop can
    // leave its chain of dependent steps out. Likewise a lane that holds nothing
    // back of its level. Under a glissando the frequency holds still in the
    // loop: the bank moves the lanes from step to step.
    const auto bendRange = shape.bendRange;
    block.gliding = false;
    block.fadingIn = false;
    for (int l = 0; l < capacity; ++l)
    {
        if (((active >> l) & 1u) == 0)
            continue;

        const auto centred = bendRange == 0 || sounding.wheel[l] == VoiceConstants::wheelCentre; // as bendFactor's 1
        sounding.bend[l] =
            (centred ? 1.0 : bendFactor (bendRange, sounding.wheel[l])) * sounding.tuning[l] * sounding.noteBend[l];
        sounding.depth[l] = block.depth * sounding.depthScale[l];
        sounding.glide[l] = shape.glidePerOctave ? glideFactor (glide, sampleRate, sounding.octaves[l]) : block.glide;

        auto laneCoefficients = coefficients;
        if (const auto toneScale = sounding.toneScale[l] * sounding.timbre[l];
            ! std::equal_to<float>() (toneScale, 1.0f))
        {
            laneFilters[l].setCutoff (tone * toneScale);
            laneCoefficients = laneFilters[l].getCoefficients();
        }
        sounding.a1[l] = laneCoefficients.a1;
        sounding.a2[l] = laneCoefficients.a2;
        sounding.a3[l] = laneCoefficients.a3;

        block.fadingIn = block.fadingIn || ! std::equal_to<float>() (sounding.fadeIn[l], 0.0f);
        if (shape.glissando)
            continue;

        sounding.step[l] = -1; // a glissando switched off glides on from the step it reached
        const auto next = sounding.freq[l] + (sounding.target[l] - sounding.freq[l]) * sounding.glide[l];
        block.gliding = block.gliding || ! std::equal_to<double>() (next, sounding.freq[l]);
    }
    return block;
}

void VoiceBank::renderLanes (VoiceLanes& sounding,
                             unsigned active,
                             const VoiceBlock& block,
                             const Steps* glissando,
                             juce::AudioBuffer<float>& buffer,
                             int startSample,
                             int numSamples) noexcept
{
    // A lane stops at the sample its level falls below the threshold, wherever the
    // block ends: the others run on without it.
    int sounds[capacity]{};
    for (int l = 0; l < capacity; ++l)
        if (((active >> l) & 1u) != 0)
            sounds[l] = samplesSounding (sounding, l, numSamples);

    // A lane new to the glissando starts on the step nearest its pitch.
    if (glissando != nullptr)
    {
        for (int l = 0; l < capacity; ++l)
        {
            if (((active >> l) & 1u) == 0 || sounding.step[l] >= 0)
                continue;
            sounding.slide[l] = sounding.freq[l];
            sounding.step[l] = glissando->nearest (sounding.freq[l]);
            sounding.freq[l] = glissando->hertz[static_cast<size_t> (sounding.step[l])];
        }
    }

    auto* left = buffer.getWritePointer (0, startSample);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, startSample) : nullptr;
    auto glided = 0; // the samples through which the glissando's glides have moved
    for (int done = 0; active != 0 && done < numSamples;)
    {
        auto until = numSamples;
        for (int l = 0; l < capacity; ++l)
            if (((active >> l) & 1u) != 0)
                until = std::min (until, sounds[l]);

        // Up to the sample a lane steps, which plays the new step's pitch.
        auto stepAt = until;
        if (glissando != nullptr && glided < until)
        {
            stepAt = glideUntilAStep (sounding, active, *glissando, glided, until);
            glided = stepAt < until ? stepAt + 1 : until;
        }

        if (stepAt > done)
            VectorMath::renderVoices (
                sounding, active, block, left + done, right == nullptr ? nullptr : right + done, stepAt - done);
        done = stepAt;

        if (glissando != nullptr && stepAt < until)
            for (int l = 0; l < capacity; ++l)
                if (((active >> l) & 1u) != 0)
                    sounding.freq[l] = glissando->hertz[static_cast<size_t> (sounding.step[l])];

        for (int l = 0; l < capacity; ++l)
            if (sounds[l] == done)
                active &= ~(1u << l);
    }
}

int VoiceBank::glideUntilAStep (VoiceLanes& sounding, unsigned active, const Steps& steps, int from, int to) noexcept
{
    // The glide's pitch moves as the frequency does without a glissando, and a
    // settled one no longer moves at all.
    unsigned moving = 0;
    for (int l = 0; l < capacity; ++l)
        if (((active >> l) & 1u) != 0 && ! std::equal_to<double>() (sounding.slide[l], sounding.target[l]) &&
            ! std::equal_to<double>() (sounding.slide[l] + (sounding.target[l] - sounding.slide[l]) * sounding.glide[l],
                                       sounding.slide[l]))
            moving |= 1u << l;

    if (moving == 0)
        return to;

    for (int i = from; i < to; ++i)
    {
        auto stepped = false;
        for (int l = 0; l < capacity; ++l)
        {
            if (((moving >> l) & 1u) == 0)
                continue;
            sounding.slide[l] += (sounding.target[l] - sounding.slide[l]) * sounding.glide[l];
            const auto step = steps.moved (sounding.step[l], sounding.slide[l]);
            stepped = stepped || step != sounding.step[l];
            sounding.step[l] = step;
        }
        if (stepped)
            return i;
    }
    return to;
}

int VoiceBank::Steps::nearest (double frequency) const noexcept
{
    const auto* end = between.data() + std::max (0, count - 1);
    return static_cast<int> (std::lower_bound (between.data(), end, frequency) - between.data());
}

int VoiceBank::Steps::moved (int step, double frequency) const noexcept
{
    while (step < count - 1 && frequency > between[static_cast<size_t> (step)])
        ++step;
    while (step > 0 && frequency <= between[static_cast<size_t> (step - 1)])
        --step;
    return step;
}

void VoiceBank::makeSteps() noexcept
{
    steps.count = 0;
    for (int key = 0; key < 128; ++key)
        if (keys.sounds (key))
            steps.hertz[static_cast<size_t> (steps.count++)] = pitchOf (key);

    const auto first = steps.hertz.begin();
    std::sort (first, first + steps.count);
    steps.count = static_cast<int> (std::unique (first, first + steps.count) - first);
    if (steps.count == 0)
        steps.hertz[static_cast<size_t> (steps.count++)] = pitchOf (69); // a mapping that leaves every key out

    // Nearest in pitch: the square root is correctly rounded everywhere.
    for (int i = 0; i + 1 < steps.count; ++i)
        steps.between[static_cast<size_t> (i)] =
            std::sqrt (steps.hertz[static_cast<size_t> (i)] * steps.hertz[static_cast<size_t> (i + 1)]);
    steps.valid = true;
}

double VoiceBank::glideStartFor (int lane) noexcept
{
    const auto own = lanes.freq[lane];
    const auto last = lastLane >= 0 ? lanes.freq[lastLane] : 0.0;
    const auto fromLane = startFromLane;
    startFromLane = false;

    if (fromLane)
        return own;

    switch (shape.glideFrom)
    {
        case NoteShape::GlideFrom::voice:
            return own;
        case NoteShape::GlideFrom::legato:
            return legato ? last : 0.0;
        case NoteShape::GlideFrom::always:
            return last;
    }
    return own;
}

unsigned
VoiceBank::render (unsigned lanesToRender, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    fadeInNext = 0; // a voice handed over with no note after it fades nothing in later

    unsigned active = 0;
    for (int l = 0; l < count; ++l)
        if (((lanesToRender >> l) & 1u) != 0 && lanes.amp[l] >= VoiceConstants::silenceThreshold)
            active |= 1u << l;

    if (active == 0 || numSamples <= 0 || buffer.getNumChannels() == 0)
        return 0;

    const auto block = blockFor (lanes, active);
    renderLanes (lanes, active, block, glissandoSteps(), buffer, startSample, numSamples);

    unsigned silenced = 0;
    for (int l = 0; l < count; ++l)
    {
        if (((active >> l) & 1u) != 0 && lanes.amp[l] < VoiceConstants::silenceThreshold)
        {
            silenced |= 1u << l;
            lanes.ic1[l] = lanes.ic2[l] = 0.0f;
        }
    }
    return silenced;
}

void VoiceBank::renderTails (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (! tailsMaySound)
        return;

    unsigned active = 0;
    for (int t = 0; t < capacity; ++t)
        if (tails.amp[t] >= VoiceConstants::silenceThreshold)
            active |= 1u << t;

    tailsMaySound = active != 0;
    if (active == 0 || numSamples <= 0 || buffer.getNumChannels() == 0)
        return;

    const auto block = blockFor (tails, active);
    renderLanes (tails, active, block, glissandoSteps(), buffer, startSample, numSamples);
}

void VoiceBank::handOver (int lane) noexcept
{
    if (lane < 0 || lane >= count || lanes.amp[lane] < VoiceConstants::silenceThreshold)
        return;

    // A tail that has faded, else the quietest, which is the least missed.
    auto tail = 0;
    for (int t = 0; t < capacity; ++t)
    {
        if (tails.amp[t] < VoiceConstants::silenceThreshold)
        {
            tail = t;
            break;
        }
        if (tails.amp[t] < tails.amp[tail])
            tail = t;
    }

    // The note goes on as it was, its filter's memory with it, fading out on top of
    // whatever release it had; the lane keeps its phase and pitch for the next note.
    lanes.copyLane (lane, tails, tail);
    tails.release[tail] = lanes.release[lane] * stealFade;
    tails.decayOnRelease[tail] = 0.0f;
    tailsMaySound = true;
    lanes.amp[lane] = 0.0f;
    lanes.punch[lane] = 0.0f;
    lanes.ic1[lane] = lanes.ic2[lane] = 0.0f;
    fadeInNext |= 1u << lane;
}

bool VoiceBank::takeFadeIn (int lane) noexcept
{
    const auto bit = 1u << lane;
    const auto fades = (fadeInNext & bit) != 0;
    fadeInNext &= ~bit;
    return fades;
}

int VoiceBank::samplesSounding (const VoiceLanes& lanes, int lane, int numSamples) noexcept
{
    // The level falls by the same two float multiplies per sample the kernels make,
    // each rounded down by at most a part in 2^24. Most blocks end far above the
    // threshold: a bound on the fall says so without stepping through the samples
    // (p^n >= 1 - n (1 - p) for a factor p per sample of at most 1).
    auto level = lanes.amp[lane];
    const auto coefficient = lanes.ampCoef[lane];
    const auto release = lanes.release[lane];
    const auto perSample = static_cast<double> (coefficient) * static_cast<double> (release);
    const auto kept = (1.0 - numSamples * (1.0 - perSample)) * (1.0 - 2.5e-7 * numSamples);
    if (kept > 0.0 && level * kept >= VoiceConstants::silenceThreshold)
        return numSamples;

    for (int i = 0; i < numSamples; ++i)
    {
        if (level < VoiceConstants::silenceThreshold)
            return i;
        level = level * coefficient * release;
    }
    return numSamples;
}

double VoiceBank::pitchOf (int midiNoteNumber) const noexcept
{
    const auto key = keys.inUse ? keys.hertz[static_cast<size_t> (juce::jlimit (0, 127, midiNoteNumber))]
                                : PortableMath::noteInHertz (midiNoteNumber);
    return key * shape.tuneRatio;
}

double VoiceBank::bendFactor (int rangeSemitones, int wheelPosition) noexcept
{
    if (rangeSemitones == 0 || wheelPosition == VoiceConstants::wheelCentre)
        return 1.0;

    const auto position = juce::jlimit (0, 16383, wheelPosition);
    const auto semitones =
        rangeSemitones * static_cast<double> (position - VoiceConstants::wheelCentre) / VoiceConstants::wheelCentre;
    return PortableMath::exp2 (semitones / 12.0);
}

const VoiceBank::Steps* VoiceBank::glissandoSteps() noexcept
{
    if (! shape.glissando)
        return nullptr;
    if (! steps.valid)
        makeSteps();
    return &steps;
}

double VoiceBank::glideFactor (float glide, double sampleRate, double octaves) noexcept
{
    const auto glideMs = glide * glide * VoiceConstants::glideMaxMs * octaves;

    if (glideMs < VoiceConstants::glideInstantMs)
        return 1.0;

    return 1.0 - PortableMath::exp (-1.0 / (glideMs * 0.001 * sampleRate));
}

double VoiceBank::octavesBetween (double fromHertz, double toHertz) noexcept
{
    if (! (fromHertz > 0.0 && toHertz > 0.0))
        return 0.0;
    return std::abs (PortableMath::log (toHertz / fromHertz)) * (1.0 / 0.69314718055994530942);
}

double VoiceBank::glideFactor (float glide, double sampleRate) noexcept
{
    const auto glideMs = glide * glide * VoiceConstants::glideMaxMs;

    if (glideMs < VoiceConstants::glideInstantMs)
        return 1.0;

    return 1.0 - PortableMath::exp (-1.0 / (glideMs * 0.001 * sampleRate));
}
