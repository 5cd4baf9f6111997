/* The reference plug-in of benchmarks/plugin-threads-cpu.sh: an LV2 instrument
   that starts no thread and plays silence, so that whatever a host starts for
   any LV2 plug-in it hosts is there before the plug-in measured loads. */
#include <lv2/core/lv2.h>

#include <stdlib.h>
#include <string.h>

typedef struct
{
    float* output;
} NoThreads;

static LV2_Handle
instantiate (const LV2_Descriptor* descriptor, double rate, const char* bundle, const LV2_Feature* const* features)
{
    (void) descriptor;
    (void) rate;
    (void) bundle;
    (void) features;
    return calloc (1, sizeof (NoThreads));
}

static void connectPort (LV2_Handle instance, uint32_t port, void* data)
{
    if (port == 0)
        ((NoThreads*) instance)->output = (float*) data;
}

static void run (LV2_Handle instance, uint32_t frames)
{
    NoThreads* self = (NoThreads*) instance;
    if (self->output != NULL)
        memset (self->output, 0, frames * sizeof (float));
}

static void cleanup (LV2_Handle instance) { free (instance); }

static const LV2_Descriptor descriptor = {
    "urn:peln:benchmarks:no-threads", instantiate, connectPort, NULL, run, NULL, cleanup, NULL
};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index) { return index == 0 ? &descriptor : NULL; }
