#pragma once

#include <juce_graphics/juce_graphics.h>

#include <iostream>

// Saves a tool's picture as PNG at a path relative to the working folder, then
// says where it went (on the stream given: a tool whose output is a table says
// it on the error stream), or why not; returns the tool's exit code.
inline int
savePng (const juce::Image& image, const juce::String& path, const char* toolName, std::ostream& said = std::cout)
{
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    output.getParentDirectory().createDirectory();
    output.deleteFile();

    juce::FileOutputStream stream (output);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
    {
        std::cerr << toolName << ": cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    said << "Wrote " << output.getFullPathName() << "\n";
    return 0;
}
