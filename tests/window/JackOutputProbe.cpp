// Listens to a JACK client's audio outputs, as a recorder patched to them would:
// waits for the client to register its outputs, lists them, checks that they are
// quiet, says "listening", then waits for sound on any of them.
//
//   RumoJackOutputProbe CLIENT SECONDS
//
// Exits 0 once a sample's magnitude passes 0.01, 1 when none has within SECONDS
// of listening (or one had before), 2 when the client's outputs never appear or JACK is not running.
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Listener
{
    std::vector<jack_port_t*> inputs;
    std::atomic<float> peak{ 0.0f };
};

int process (jack_nframes_t frames, void* arg)
{
    auto& listener = *static_cast<Listener*> (arg);
    auto peak = listener.peak.load (std::memory_order_relaxed);
    for (auto* port : listener.inputs)
    {
        const auto* samples = static_cast<const float*> (jack_port_get_buffer (port, frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
            peak = std::max (peak, std::abs (samples[i]));
    }
    listener.peak.store (peak, std::memory_order_relaxed);
    return 0;
}

std::vector<std::string> outputsOf (jack_client_t* client, const std::string& name)
{
    std::vector<std::string> found;
    if (const char** ports = jack_get_ports (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput))
    {
        for (auto** port = ports; *port != nullptr; ++port)
            if (std::string (*port).rfind (name + ":", 0) == 0)
                found.emplace_back (*port);
        jack_free (ports);
    }
    return found;
}

using Clock = std::chrono::steady_clock;
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s CLIENT SECONDS\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    const auto patience = std::chrono::duration<double> (std::atof (argv[2]));

    jack_status_t status{};
    auto* client = jack_client_open ("rumo-output-probe", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::printf ("no JACK server to listen on\n");
        return 2;
    }

    std::vector<std::string> outputs;
    for (const auto start = Clock::now(); outputs.empty() && Clock::now() - start < patience;)
    {
        outputs = outputsOf (client, name);
        if (outputs.empty())
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    if (outputs.empty())
    {
        std::printf ("%s registered no audio outputs\n", name.c_str());
        jack_client_close (client);
        return 2;
    }

    Listener listener;
    for (size_t i = 0; i < outputs.size(); ++i)
        listener.inputs.push_back (jack_port_register (
            client, ("in_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    jack_set_process_callback (client, process, &listener);
    jack_activate (client);

    std::printf ("outputs:");
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        jack_connect (client, outputs[i].c_str(), jack_port_name (listener.inputs[i]));
        std::printf (" %s", outputs[i].c_str());
    }
    std::printf ("\n");

    // Nothing plays before the note: what is heard next comes from it.
    constexpr float heard = 0.01f;
    std::this_thread::sleep_for (std::chrono::seconds (1));
    const auto quiet = listener.peak.exchange (0.0f);
    std::printf ("quiet peak %g\n", static_cast<double> (quiet));
    if (quiet >= heard)
        return 1;
    std::printf ("listening\n");
    std::fflush (stdout);

    for (const auto start = Clock::now(); listener.peak.load() < heard && Clock::now() - start < patience;)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    const auto peak = listener.peak.load();
    std::printf ("peak %g\n", static_cast<double> (peak));
    jack_deactivate (client);
    jack_client_close (client);
    return peak >= heard ? 0 : 1;
}
