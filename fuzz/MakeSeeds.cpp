// Writes the seed corpora of the fuzz targets into fuzz/corpus/: valid inputs and
// the hostile shapes worth starting from. Run by scripts/fuzz.sh --make-seeds;
// the results are checked in.

#include "FuzzCommon.h"

#include <iostream>

namespace
{
juce::File corpusRoot;

void write (const char* target, const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto folder = corpusRoot.getChildFile (target);
    folder.createDirectory();
    folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
}

juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream stream (block, false);
    tree.writeToStream (stream);
    return block;
}

juce::ValueTree stateWith (const juce::var& value, const juce::String& rootType = "PARAMETERS")
{
    juce::ValueTree root (rootType);
    for (const auto* id : { "sweep", "punch", "decay", "tone", "glide", "drive", "volume" })
        root.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
    return root;
}

void stateSeeds()
{
    RumoProcessor processor;
    juce::MemoryBlock valid;
    processor.getStateInformation (valid);
    write ("state", "valid", valid);
    write ("state", "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2));
    write ("state", "empty-type", juce::MemoryBlock (8, true));

    write ("state", "nan", bytesOf (stateWith (std::numeric_limits<double>::quiet_NaN())));
    write ("state", "infinite", bytesOf (stateWith (std::numeric_limits<double>::infinity())));
    write ("state", "huge", bytesOf (stateWith (1.0e30)));
    write ("state", "negative", bytesOf (stateWith (-1.0e6)));
    write ("state", "text-values", bytesOf (stateWith ("inf")));
    write ("state", "foreign-root", bytesOf (stateWith (0.5, "SOMETHING_ELSE")));
}

void textSeeds()
{
    const std::pair<int, const char*> seeds[] = { { 0, "50 %" },    { 1, "7" },      { 2, "250 ms" }, { 2, "1.5 s" },
                                                  { 3, "2.5 kHz" }, { 3, "900 Hz" }, { 4, "" },       { 5, "abc" },
                                                  { 6, "-12 dB" },  { 6, "1e999" },  { 0, "nan" },    { 3, "-inf" } };
    int n = 0;
    for (const auto& [index, text] : seeds)
    {
        juce::MemoryBlock block;
        block.append (&index, 1);
        block.append (text, strlen (text));
        write ("param_text", "seed-" + juce::String (n++), block);
    }
}

void midiSeeds()
{
    const std::vector<std::vector<uint8_t>> seeds{
        { 3, 15, 0, 0x90, 36, 100, 40, 0x80, 36, 0, 0xff },
        { 0, 1, 0, 0x90, 0, 127, 1, 0x90, 127, 127, 2, 0x90, 64, 0, 0xff, 0xff },
        { 6, 200, 0, 0xe0, 0x7f, 0x7f, 0, 0xb0, 1, 127, 5, 0x90, 40, 1, 0xff },
    };

    int n = 0;
    for (const auto& bytes : seeds)
        write ("midi", "seed-" + juce::String (n++), juce::MemoryBlock (bytes.data(), bytes.size()));
}
} // namespace

int main (int argc, char** argv)
{
    fuzz::initialiseOnce();

    if (argc != 2)
    {
        std::cerr << "usage: make-seeds CORPUS_FOLDER\n";
        return 2;
    }

    corpusRoot = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    stateSeeds();
    textSeeds();
    midiSeeds();
    std::cout << "Wrote seeds under " << corpusRoot.getFullPathName() << "\n";
    return 0;
}
