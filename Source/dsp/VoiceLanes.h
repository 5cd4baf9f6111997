#pragma once

// The voices' state, side by side: each lane one voice, from its note-on until it
// falls silent. A voice is a handle on its lane; the kernels step the lanes in
// place, as many at once as the vector unit holds.
struct VoiceLanes
{
    static constexpr int size = 4;
    static constexpr unsigned allLanes = (1u << size) - 1u;

    // Per sample: the frequency glides to the target, the sweep scales it, the
    // wheel bends it, and the phase runs at that rate. The sweep's depth is the
    // block's times the note's own share of it (1 unless velocity reaches it).
    double freq[size]{}, target[size]{}, bend[size]{ 1.0, 1.0, 1.0, 1.0 }, phase[size]{};
    double depth[size]{}, depthScale[size]{ 1.0, 1.0, 1.0, 1.0 };
    float pitch[size]{}, pitchCoef[size]{};

    // The share of the gap each sample closes, the block's own per lane; and how
    // many octaves the lane's slide spans, for a glide timed per octave.
    double glide[size]{}, octaves[size]{ 1.0, 1.0, 1.0, 1.0 };

    // A glissando: the glide's own pitch, and the step of the keys' pitches the
    // lane plays meanwhile (-1: none yet, it starts from the lane's frequency).
    double slide[size]{};
    int step[size]{ -1, -1, -1, -1 };

    // The level: an exponential decay, times a release factor once the key is up
    // (exactly 1 before), and the punch click with its own decay.
    float amp[size]{}, ampCoef[size]{}, release[size]{ 1.0f, 1.0f, 1.0f, 1.0f };
    float punch[size]{}, gain[size]{};

    // A held note's decay factor, waiting for its release: 0 for a one-shot note.
    float decayOnRelease[size]{};

    // What of the level a note started on a stolen voice still holds back as it
    // fades in: 1 at its start, falling to exactly 0; 0 for every other note.
    float fadeIn[size]{};

    // Per note from the host: the id the note was started with (-1 for none), its
    // tuning as a frequency factor (on top of the wheel's) and its velocity gain
    // before the host's volume (gain is the two together).
    int noteId[size]{ -1, -1, -1, -1 };
    double tuning[size]{ 1.0, 1.0, 1.0, 1.0 };
    float noteGain[size]{};

    // Per note from MIDI Polyphonic Expression: its own channel's bend as a
    // frequency factor (on top of the manager channel's, which is the wheel), and
    // the factors its channel pressure gives its level and CC 74 its tone's cutoff;
    // all exactly 1 without it. gain is noteGain times the host's volume and the pressure's factor.
    double noteBend[size]{ 1.0, 1.0, 1.0, 1.0 };
    float volume[size]{ 1.0f, 1.0f, 1.0f, 1.0f }, pressure[size]{ 1.0f, 1.0f, 1.0f, 1.0f };
    float timbre[size]{ 1.0f, 1.0f, 1.0f, 1.0f };

    // The tone filter's two integrator states; its coefficients for the block,
    // from its cutoff times the note's own share of it (1 unless velocity reaches it).
    float ic1[size]{}, ic2[size]{};
    float a1[size]{}, a2[size]{}, a3[size]{}, toneScale[size]{ 1.0f, 1.0f, 1.0f, 1.0f };

    // The wheel position each voice last heard, 0..16383.
    int wheel[size]{ 8192, 8192, 8192, 8192 };

    // Copies everything lane `from` holds into lane `to` of `into`.
    void copyLane (int from, VoiceLanes& into, int to) const noexcept
    {
        const auto copy = [&] (auto field) { (into.*field)[to] = (this->*field)[from]; };
        copy (&VoiceLanes::freq);
        copy (&VoiceLanes::target);
        copy (&VoiceLanes::bend);
        copy (&VoiceLanes::phase);
        copy (&VoiceLanes::depth);
        copy (&VoiceLanes::depthScale);
        copy (&VoiceLanes::pitch);
        copy (&VoiceLanes::pitchCoef);
        copy (&VoiceLanes::glide);
        copy (&VoiceLanes::octaves);
        copy (&VoiceLanes::slide);
        copy (&VoiceLanes::step);
        copy (&VoiceLanes::amp);
        copy (&VoiceLanes::ampCoef);
        copy (&VoiceLanes::release);
        copy (&VoiceLanes::punch);
        copy (&VoiceLanes::gain);
        copy (&VoiceLanes::decayOnRelease);
        copy (&VoiceLanes::fadeIn);
        copy (&VoiceLanes::noteId);
        copy (&VoiceLanes::tuning);
        copy (&VoiceLanes::noteGain);
        copy (&VoiceLanes::noteBend);
        copy (&VoiceLanes::volume);
        copy (&VoiceLanes::pressure);
        copy (&VoiceLanes::timbre);
        copy (&VoiceLanes::ic1);
        copy (&VoiceLanes::ic2);
        copy (&VoiceLanes::a1);
        copy (&VoiceLanes::a2);
        copy (&VoiceLanes::a3);
        copy (&VoiceLanes::toneScale);
        copy (&VoiceLanes::wheel);
    }
};

// What every lane shares during a block: the instance's parameters and rate.
struct VoiceBlock
{
    double depth = 0.0;            // sweep depth: the pitch starts at (1 + depth) times the note's
                                   // (times each lane's own share of it)
    double glide = 1.0;            // per-sample share of the gap to the target the frequency closes
                                   // (each lane's own in its lane of VoiceLanes::glide)
    double secondsPerSample = 0.0; // 1 / the sample rate
    bool gliding = true;           // false when every lane's glide has settled and changes nothing
    bool fadingIn = false;         // true while any lane's fadeIn is not 0
    float fadeInDecay = 0.0f;      // per sample: the factor fadeIn falls by
    float punchDecay = 0.0f;
    double twoPi = 0.0;
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f; // the tone filter's coefficients (each lane's own in VoiceLanes)
};
