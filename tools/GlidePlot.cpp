// rumo-plots --glides: the pitch of a phrase against time under each glide law
// and mode, and with the glissando, tracked from the rendered sound's zero
// crossings: the same renderer as rumo-render.

#include "GlidePlot.h"

#include "Presets.h"
#include "offline/RenderJob.h"
#include "state/Params.h"
#include "ui/Theme.h"

#include "PngFile.h"

#include <cmath>

namespace
{
// Used both to render and to turn crossing positions into hertz and seconds, so the two have to
// stay one value.
constexpr double sampleRate = 48000.0;

// One strip of the picture: its texts, the notes to render and what sets its sound apart. The
// settings function runs after drawGlides has picked the voice mode, so it can override that
// choice.
struct Row
{
    const char* label;
    const char* detail;
    std::vector<offline::Note> notes;
    std::function<void (Settings::Values&)> settings;
    float decay;
};

// Legato slides of two octaves up and down, then one octave up, in mono.
std::vector<offline::Note> slides() { return { { 36, 0.0, 1.9, 100 }, { 60, 0.3, 0.6, 100 }, { 48, 1.3, 0.6, 100 } }; }

// Short notes apart, then one played while the key before it is still down, in poly.
std::vector<offline::Note> apart()
{
    // The first three notes end 0.15 s before the next one starts. The fourth is held from 1.05 to
    // 1.65 s, so the fifth, at 1.45 s, starts with a key still down.
    return { { 36, 0.0, 0.2, 100 },
             { 48, 0.35, 0.2, 100 },
             { 43, 0.7, 0.2, 100 },
             { 36, 1.05, 0.6, 100 },
             { 55, 1.45, 0.4, 100 } };
}

// Each half cycle's pitch in semitones over C0 (MIDI 24), at its middle, in seconds.
std::vector<juce::Point<float>> pitchOf (const juce::AudioBuffer<float>& audio)
{
    // A crossing is a change of sign between neighbouring samples, placed between them by a
    // straight line: -0.2 then 0.6 gives 0.2 / 0.8, a quarter of the way. Zero counts as positive,
    // so the two samples always differ and the division is never by zero.
    const auto* x = audio.getReadPointer (0);
    std::vector<double> crossings;
    for (int i = 1; i < audio.getNumSamples(); ++i)
        if ((x[i - 1] < 0.0f) != (x[i] < 0.0f))
            crossings.push_back (i - 1 + static_cast<double> (x[i - 1] / (x[i - 1] - x[i])));

    std::vector<juce::Point<float>> points;
    for (size_t i = 1; i < crossings.size(); ++i)
    {
        // Two crossings are half a cycle apart, hence the 2: a gap of about 367 samples is 65.4
        // Hz, an octave over C0, so 12 semitones. A sample of exactly zero between two negative
        // ones gives two crossings at one place and an infinite pitch, which the range test in
        // drawGlides drops.
        const auto hertz = sampleRate / (2.0 * (crossings[i] - crossings[i - 1]));
        const auto semitones = 12.0 * std::log2 (hertz / 32.70319566257483);
        points.push_back ({ static_cast<float> ((crossings[i] + crossings[i - 1]) / 2 / sampleRate),
                            static_cast<float> (semitones) });
    }
    return points;
}
} // namespace

int drawGlides (const juce::File& output)
{
    const std::vector<Row> rows{
        { "Time law", "mono: every slide takes the Glide knob's time", slides(), [] (Settings::Values&) {}, 3.0f },
        { "Rate law",
          "mono: the knob's time per octave, two octaves take twice as long",
          slides(),
          [] (Settings::Values& s) { s.glideLaw = Settings::GlideLaw::rate; },
          3.0f },
        { "Glissando",
          "mono, time law: the same slides through the semitones",
          slides(),
          [] (Settings::Values& s) { s.glissando = true; },
          3.0f },
        { "Per voice",
          "poly: a note glides from its own voice's last pitch (each note here has a voice of its own)",
          apart(),
          [] (Settings::Values&) {},
          0.1f },
        { "Legato",
          "poly: only the note played while a key is down glides, from the last note",
          apart(),
          [] (Settings::Values& s) { s.glideMode = Settings::GlideMode::legato; },
          0.1f },
        { "Always",
          "poly: every note glides from the last note's pitch",
          apart(),
          [] (Settings::Values& s) { s.glideMode = Settings::GlideMode::always; },
          0.1f },
    };

    const auto& theme = peln::ui::mutableTheme();
    constexpr int rowHeight = 120, width = 960, labelWidth = 110;
    // The range leaves two semitones of margin below C1 (12) and above C3 (36), the lowest and
    // highest notes played.
    constexpr float seconds = 2.0f, lowest = 10.0f, highest = 38.0f; // semitones over C0
    // The extra 30 pixels hold the title; the rows' areas below start from the same 30, so both
    // change together.
    juce::Image image (juce::Image::RGB, width, rowHeight * (int) rows.size() + 30, true);
    juce::Graphics g (image);
    g.fillAll (theme.background);
    g.setColour (theme.textDim);
    g.setFont (peln::ui::monoFont (theme.fontS, true));
    g.drawText ("pitch against time, 0-2 s; keys held in grey; Glide 60 % (a 90 ms time constant), no sweep",
                labelWidth,
                4,
                width - labelWidth,
                20,
                juce::Justification::left);

    for (size_t r = 0; r < rows.size(); ++r)
    {
        const auto& row = rows[r];
        auto sound = Presets::getFactoryPresets().front();
        // Sweep and punch are zeroed and the glide is set to the 60 % that the title states; a
        // change here needs the title changed too.
        sound.values[Params::sweep] = 0.0f;
        sound.values[Params::punch] = 0.0f;
        sound.values[Params::glide] = 0.6f;
        sound.values[Params::decay] = row.decay;
        Settings::Values settings;
        // The number of notes picks the mode: the three of slides() play in mono, the five of
        // apart() in poly. A new poly row with three notes would have to set the mode in its own
        // settings function.
        settings.voiceMode = row.notes.size() == 3 ? Settings::VoiceMode::mono : Settings::VoiceMode::poly;
        row.settings (settings);
        // Replaces the preset's settings whole, so rows differ from the defaults only by voice
        // mode and their own function.
        sound.settings = settings;

        offline::Job job;
        job.sound = sound;
        job.events = offline::eventsOf (row.notes);
        job.spec.sampleRate = sampleRate;
        job.spec.tail = 0.1;
        const auto audio = offline::render (job);

        const auto area =
            juce::Rectangle<float> (0.0f, 30.0f + (float) (rowHeight * (int) r), (float) width, (float) rowHeight)
                .reduced (8.0f, 6.0f);
        g.setColour (theme.text);
        g.setFont (peln::ui::sansFont (theme.fontL, true));
        g.drawText (row.label, area.withWidth ((float) labelWidth - 10.0f), juce::Justification::centredLeft);

        // The area starts at 8, so trimming 102 puts the plot's left edge at 110, in line with the
        // title. The 14 pixels off the bottom are where the detail text goes.
        auto plot = area.withTrimmedLeft ((float) labelWidth - 8.0f).withTrimmedBottom (14.0f);
        g.setColour (theme.textDim);
        g.setFont (peln::ui::monoFont (theme.fontS, false));
        g.drawText (row.detail,
                    area.withTrimmedLeft ((float) labelWidth - 8.0f).removeFromBottom (14.0f),
                    juce::Justification::left);

        // Neither mapping clamps, so points outside the ranges have to be dropped before drawing.
        // 24 semitones is (24 - 10) / 28, half way up the plot.
        const auto xOf = [&] (double t) { return plot.getX() + plot.getWidth() * static_cast<float> (t) / seconds; };
        const auto yOf = [&] (double st)
        { return plot.getBottom() - plot.getHeight() * (static_cast<float> (st) - lowest) / (highest - lowest); };

        g.setColour (theme.outline);
        g.drawRect (plot);
        for (const auto octave : { 12, 24, 36 })
        {
            g.drawHorizontalLine (juce::roundToInt (yOf (octave)), plot.getX(), plot.getRight());
            g.drawText ("C" + juce::String (octave / 12),
                        juce::Rectangle<float> (plot.getRight() - 28.0f, yOf (octave) - 12.0f, 26.0f, 12.0f),
                        juce::Justification::right);
        }

        // Note numbers are MIDI, so 24 comes off to match the plot's semitones over C0: key 36
        // lies on the C1 line. The bars go in before the dots, which stay visible on top.
        g.setColour (theme.textDim.withAlpha (0.6f));
        for (const auto& note : row.notes)
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (xOf (note.start),
                                                                    yOf (note.number - 24) - 1.5f,
                                                                    xOf (note.start + note.length),
                                                                    yOf (note.number - 24) + 1.5f));

        // Where the level is too low to tell a pitch the crossings are noise: only the sounding stretches.
        const auto* x = audio.getReadPointer (0);
        g.setColour (theme.accent);
        const auto points = pitchOf (audio);
        // The first and last points lack a neighbour and are skipped. Writing n + 1 < size rather
        // than n < size - 1 keeps an empty list from wrapping round to a huge count.
        for (size_t n = 1; n + 1 < points.size(); ++n)
        {
            // A half cycle across a note's start is neither pitch: left out when both neighbours disagree with it.
            const auto& p = points[n];
            // Both sides must disagree, so a real jump survives: in 12, 12, 20, 24, 24 only the 20
            // goes, as each 12 and 24 still has a neighbour that agrees.
            if (std::abs (p.y - points[n - 1].y) > 2.0f && std::abs (p.y - points[n + 1].y) > 2.0f)
                continue;
            const auto i = static_cast<int> (p.x * sampleRate);
            auto level = 0.0f;
            // The peak is taken over 400 samples to each side, about 8 ms, since a single sample
            // may lie near zero even in a loud sound. The bounds keep the window inside the buffer
            // at both ends.
            for (auto j = std::max (0, i - 400); j < std::min (audio.getNumSamples(), i + 400); ++j)
                level = std::max (level, std::abs (x[j]));
            if (level < 0.003f || p.x > seconds || p.y < lowest || p.y > highest)
                continue;
            g.fillEllipse (xOf (p.x) - 1.2f, yOf (p.y) - 1.2f, 2.4f, 2.4f);
        }
    }
    return savePng (image, output.getFullPathName(), "rumo-plots");
}
