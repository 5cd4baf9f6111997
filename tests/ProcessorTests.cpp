#include "helpers/PinnedRender.h"
#include "helpers/TestHelpers.h"

#include <gtest/gtest.h>

#include <set>

using namespace testing_helpers;

TEST (Processor, IdentityAndCapabilities)
{
    RumoProcessor processor;
    EXPECT_EQ (processor.getName(), "PELN RUMO");
    EXPECT_EQ (processor.getTailLengthSeconds(), 8.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
}

TEST (Processor, AcceptsMonoOrStereoOutputWhateverTheInputSays)
{
    RumoProcessor processor;

    const struct
    {
        juce::AudioChannelSet input, output;
        bool supported;
    } cases[] = {
        { {}, juce::AudioChannelSet::stereo(), true },
        { {}, juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
        { {}, juce::AudioChannelSet::disabled(), false },
        { {}, juce::AudioChannelSet::create5point1(), false },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::quadraphonic(), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported) << c.output.getDescription();
    }
}

TEST (Processor, FiveHeldNotesSoundOnFourVoicesTheLastStealing)
{
    auto processor = makePreparedProcessor();
    juce::MidiBuffer midi;
    for (int i = 0; i < 5; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + i, 1.0f), i * 64);

    render (*processor, midi, 512);

    const auto sounding = processor->getSoundingNotes();
    EXPECT_TRUE (processor->isSounding());
    EXPECT_EQ (sounding.size(), 4);
    EXPECT_TRUE (sounding.contains (40)) << "the fifth note took over a voice";
}

// Five C1 notes a tenth of a second apart on the four voices, the drive, punch
// and sweep at 0 so nothing else clicks: when the fifth takes the first voice, the
// output moves no faster than the notes themselves do, with the phase carried on
// or restarted, and the stolen note fades out rather than stopping.
TEST (Processor, AStolenVoiceFadesOutWithoutAStep)
{
    constexpr double rate = 44100.0;
    const auto steal = static_cast<int> (0.4 * rate);
    for (const auto phase : { Settings::Phase::carryOn, Settings::Phase::restart })
    {
        auto processor = makePreparedProcessor (rate, 512);
        for (const auto* id : { Params::drive, Params::punch, Params::sweep })
            processor->parameters.getParameter (id)->setValueNotifyingHost (0.0f);
        auto settings = processor->state.getSettings();
        settings.phase = phase;
        processor->state.setSettings (settings, juce::dontSendNotification);
        processSilence (*processor, 10);

        juce::MidiBuffer midi;
        for (int i = 0; i < 5; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 24, (juce::uint8) 100), static_cast<int> (i * 0.1 * rate));
        const auto out = render (*processor, midi, static_cast<int> (0.6 * rate));

        const auto largestStep = [&] (int from, int to)
        {
            auto largest = 0.0f;
            for (int i = from + 1; i < to; ++i)
                largest = std::max (largest, std::abs (out.getSample (0, i) - out.getSample (0, i - 1)));
            return largest;
        };
        const auto before = largestStep (steal - static_cast<int> (0.05 * rate), steal);
        const auto after = largestStep (steal, steal + static_cast<int> (0.01 * rate));
        EXPECT_LT (after, 1.5f * before) << "phase " << (int) phase << ": " << after << " after the steal, " << before
                                         << " before";
    }
}

TEST (Processor, OnScreenKeyboardNoteSoundsLikeAHostNote)
{
    auto fromHost = makePreparedProcessor();
    auto fromKeyboard = makePreparedProcessor();

    const auto hostRender = render (*fromHost, noteOn (36, 0.8f), 2048);

    fromKeyboard->keyboardState.noteOn (1, 36, 0.8f);
    const auto keyboardRender = render (*fromKeyboard, {}, 2048);

    ASSERT_GT (hostRender.getMagnitude (0, 2048), 0.01f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (keyboardRender.getSample (c, i), hostRender.getSample (c, i)) << c << ":" << i;
}

TEST (Processor, MonoOutputGetsTheVoiceInItsOnlyChannel)
{
    auto processor = makePreparedProcessor (48000.0, 512, 1);
    const auto out = render (*processor, noteOn (36), 1024);

    EXPECT_EQ (out.getNumChannels(), 1);
    EXPECT_GT (out.getMagnitude (0, 1024), 0.05f);
    EXPECT_TRUE (allFinite (out));
}

TEST (Processor, ZeroLengthBlocksAreHarmless)
{
    auto processor = makePreparedProcessor();
    juce::AudioBuffer<float> empty (2, 0);
    auto midi = noteOn (36);
    processor->processBlock (empty, midi);
    EXPECT_EQ (processor->meterLevels.peak.load(), 0.0f);

    const auto out = render (*processor, {}, 512);
    EXPECT_TRUE (allFinite (out));
}

// Malformed events from a host (cut short, a data byte with its top bit set)
// are dropped before the framework's MIDI classes see them; the well-formed
// events of the same block play as they would alone.
TEST (Processor, MalformedMidiIsDroppedAndTheRestOfTheBlockPlays)
{
    struct Event
    {
        std::vector<juce::uint8> bytes;
        bool wellFormed;
    };
    const std::vector<Event> events = {
        { { 0x90, 40 }, false },              // a note-on cut short
        { { 0x80, 36 }, false },              // a note-off cut short: the note below keeps sounding
        { { 0x90, 0xc8, 100 }, false },       // note 200
        { { 0x90, 41, 0x90 }, false },        // velocity 144
        { { 0xe0, 0x00 }, false },            // pitch bend cut short
        { { 0xb0, 0x7b }, false },            // all notes off cut short
        { { 0xc0, 5 }, true },                // program change: two bytes
        { { 0xf0, 0x7e, 0x01, 0xf7 }, true }, // system exclusive
        { { 0xf8 }, true },                   // clock
        { { 0x90, 36, 100 }, true },
    };

    juce::MidiBuffer mixed, wellFormedOnly;
    for (const auto& event : events)
    {
        // The framework's buffer keeps at most a status's length: the bytes go in raw.
        mixed.addEvent (event.bytes.data(), static_cast<int> (event.bytes.size()), 10);
        if (event.wellFormed)
            wellFormedOnly.addEvent (event.bytes.data(), static_cast<int> (event.bytes.size()), 10);
    }

    int i = 0;
    for (const auto event : mixed)
        EXPECT_EQ (WellFormedMidi::isWellFormed (event), events[static_cast<size_t> (i++)].wellFormed) << "event " << i;

    auto fromMixed = makePreparedProcessor();
    auto fromWellFormed = makePreparedProcessor();
    const auto heard = render (*fromMixed, mixed, 2048);
    const auto expected = render (*fromWellFormed, wellFormedOnly, 2048);

    EXPECT_EQ (fromMixed->getSoundingNotes(), juce::Array<int> (36));
    EXPECT_TRUE (identical (heard, expected));
}

TEST (Processor, AnySampleRateBlockSizeAndMidiGivesFiniteAudio)
{
    juce::Random random (1234);

    for (const auto rate : { 8000.0, 11025.0, 44100.0, 96000.0, 192000.0, 384000.0 })
    {
        auto processor = makePreparedProcessor (rate, 512);

        for (const auto blockSize : { 0, 1, 7, 64, 333, 4096, 8192 })
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            // Hundreds of events, extreme notes and velocity-0 note-ons among them.
            for (int e = 0; e < 300; ++e)
            {
                const auto position = blockSize > 0 ? random.nextInt (blockSize) : 0;
                const auto note = random.nextBool() ? 0 : (random.nextBool() ? 127 : random.nextInt (128));
                const auto velocity = (juce::uint8) (random.nextInt (3) * 63);
                midi.addEvent (random.nextBool() ? juce::MidiMessage::noteOn (1, note, velocity)
                                                 : juce::MidiMessage::noteOff (1, note),
                               position);
            }
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);

            processor->processBlock (buffer, midi);
            ASSERT_TRUE (allFinite (buffer)) << rate << " Hz, " << blockSize << " samples";
        }
    }
}

TEST (Processor, UnusableSampleRateKeepsThePreviousOne)
{
    auto processor = makePreparedProcessor (48000.0);
    for (const auto bad :
         { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        processor->prepareToPlay (bad, 512);

    EXPECT_TRUE (allFinite (render (*processor, noteOn (60), 4096)));
}

TEST (Processor, ExtremeAutomationStaysFiniteNormalAndBounded)
{
    // The shaper's output lies within (-1 - tanh(0.3), 1 - tanh(0.3)), scaled by at
    // most 1 / tanh(1) and the +6 dB maximum volume, however loud the voices are.
    const auto bound = OutputStage::maxAbsOutput();

    for (const auto rate : { 8000.0, 44100.0, 384000.0 })
    {
        auto processor = makePreparedProcessor (rate, 8192);
        float worstPeak = 0.0f;

        for (int block = 0; block < 400; ++block)
        {
            for (auto* param : processor->getParameters())
                param->setValueNotifyingHost (block % 2 == 0 ? 0.0f : 1.0f);

            const int sizes[] = { 0, 1, 31, 256, 8192 };
            juce::AudioBuffer<float> buffer (2, sizes[block % 5]);
            juce::MidiBuffer midi;
            if (block % 3 == 0)
                for (const auto note : { 0, 36, 64, 127 })
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);

            processor->processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const auto x = buffer.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (x));
                    ASSERT_NE (std::fpclassify (x), FP_SUBNORMAL);
                    worstPeak = std::max (worstPeak, std::abs (x));
                }
        }

        EXPECT_LE (worstPeak, bound) << rate;
        EXPECT_GT (worstPeak, 0.1f) << rate;
    }
}

// Wherever blocks end: four soft C1 notes a second apart, each on a voice whose
// last note fell silent (and whose phase it carries on), two notes ten samples
// apart, and a fifth note stealing a voice.
TEST (Processor, TheSameNotesGiveTheSameSamplesAtAnyBlockSize)
{
    constexpr double rate = 44100.0;
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 24, (juce::uint8) 64), static_cast<int> (i * rate));
    for (int i = 0; i < 5; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * i, (juce::uint8) 100),
                       static_cast<int> (4 * rate) + 10 * i);

    const auto total = static_cast<int> (6 * rate);

    // And with the glide timed per octave, taken from the last note, stepping, and
    // velocity moving the tone and the decay, in both voice modes; and with the
    // drive following velocity, its target moving at each note (ramping under the
    // notes still sounding, set outright after a rest), through the plain shaper
    // and through the character's.
    struct Configuration
    {
        const char* what;
        std::function<void (RumoProcessor&)> set;
    };
    const auto glideSettings = [] (Settings::VoiceMode mode)
    {
        return [mode] (RumoProcessor& processor)
        {
            Settings::Values settings;
            settings.voiceMode = mode;
            settings.glideLaw = Settings::GlideLaw::rate;
            settings.glideMode = Settings::GlideMode::always;
            settings.glissando = true;
            settings.velocityToTone = 60;
            settings.velocityToDecay = 60;
            processor.state.setSettings (settings, juce::dontSendNotification);
            setPlainValue (processor, Params::glide, 0.7f);
        };
    };
    const auto velocityToDrive = [] (Settings::VoiceMode mode, int share, bool character)
    {
        return [=] (RumoProcessor& processor)
        {
            Settings::Values settings;
            settings.voiceMode = mode;
            settings.velocityToDrive = share;
            if (character)
            {
                settings.driveType = Settings::DriveType::tube;
                settings.oversampling = 2;
            }
            processor.state.setSettings (settings, juce::dontSendNotification);
            setPlainValue (processor, Params::drive, 0.8f);
        };
    };
    const Configuration configurations[]{
        { "the defaults", [] (RumoProcessor&) {} },
        { "the glide's settings on, poly", glideSettings (Settings::VoiceMode::poly) },
        { "the glide's settings on, mono", glideSettings (Settings::VoiceMode::mono) },
        { "velocity to drive, poly", velocityToDrive (Settings::VoiceMode::poly, 100, false) },
        { "velocity to drive, mono", velocityToDrive (Settings::VoiceMode::mono, 60, false) },
        { "velocity to drive, tube at 2x", velocityToDrive (Settings::VoiceMode::poly, 100, true) },
    };

    for (const auto& configuration : configurations)
    {
        const auto inBlocksOf = [&] (int blockSize)
        {
            auto processor = makePreparedProcessor (rate, blockSize);
            configuration.set (*processor);
            return render (*processor, midi, total, blockSize);
        };

        const auto expected = inBlocksOf (512);
        for (const auto blockSize : { 1024, 37, 1 })
            EXPECT_TRUE (identical (inBlocksOf (blockSize), expected))
                << "blocks of " << blockSize << ", " << configuration.what;
    }
}

TEST (Processor, AtTheDefaultSettingsEverySampleIsWhatItHasAlwaysBeen)
{
    // On every path: the vector paths differ from the scalar one only below what a
    // float sample can hold, and here not in a single bit.
    EXPECT_EQ (pinnedRenderMismatches().joinIntoString ("; "), "");
}
