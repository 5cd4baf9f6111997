#pragma once

// The framework's Standalone window and its plug-in holder. The header is meant
// to be included after the plug-in client's own, which declares how the holder
// creates the instrument.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
