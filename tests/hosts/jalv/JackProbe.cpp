// SPDX-License-Identifier: GPL-3.0-or-later
// kestrand-jack-probe: proves that audio flows through another JACK client (jalv running the
// plug-in, or the Standalone). One JACK client plays a short tone burst into the other client's
// two audio inputs; a second one records its two audio outputs. The recording must stay silent
// before the burst, carry it, ring on with a reverb tail after it (or, with "dry", come back
// without any), and hold only finite samples.
//
//     kestrand-jack-probe CLIENT [SECONDS [tail|dry [INPUTS OUTPUTS]]]
//
// CLIENT's ports are CLIENT:INPUTS1, INPUTS2, OUTPUTS1 and OUTPUTS2; INPUTS and OUTPUTS are
// audio_in_ and audio_out_ unless given (the port symbols of the LV2 bundle; JUCE's Standalone
// names its ports in_ and out_). The server is the one JACK_DEFAULT_SERVER names.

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
constexpr double burstStartSeconds = 0.5;
constexpr double burstSeconds = 0.3;
constexpr float burstLevel = 0.5f;
constexpr double tailFromSeconds = 0.2; // after the burst
constexpr double tailToSeconds = 1.2;
constexpr float silenceBelow = 1.0e-6f;
constexpr float burstAbove = 0.05f;
constexpr float tailRmsAbove = 1.0e-4f;
constexpr int portWaitSeconds = 10;
constexpr int channels = 2;
constexpr double twoPi = 6.283185307179586;

// One JACK client with ports of one direction, closed when it goes.
struct Client
{
    Client (const char* name, unsigned long portFlags)
    {
        jack_status_t status {};
        handle = jack_client_open (name, static_cast<jack_options_t> (JackNoStartServer | JackUseExactName), &status);
        if (handle == nullptr)
            return;
        for (int c = 0; c < channels; ++c)
        {
            const auto portName = std::string (portFlags == JackPortIsOutput ? "out_" : "in_") + std::to_string (c + 1);
            ports[c] = jack_port_register (handle, portName.c_str(), JACK_DEFAULT_AUDIO_TYPE, portFlags, 0);
        }
    }

    ~Client()
    {
        if (handle != nullptr)
            jack_client_close (handle);
    }

    bool ok() const { return handle != nullptr && ports[0] != nullptr && ports[1] != nullptr; }

    jack_client_t* handle = nullptr;
    jack_port_t* ports[channels] {};
};

// What both process callbacks share: the tone they play and the recording they fill, sized
// before the clients start, so that nothing allocates on JACK's thread.
struct Session
{
    double sampleRate = 48000.0;
    jack_nframes_t burstStart = 0;
    jack_nframes_t burstEnd = 0;
    std::vector<float> recorded[channels];
    std::atomic<jack_nframes_t> played { 0 };
    std::atomic<jack_nframes_t> recordedFrames { 0 };
    jack_port_t* const* sendPorts = nullptr;
    jack_port_t* const* returnPorts = nullptr;
};

int play (jack_nframes_t frames, void* arg)
{
    auto& s = *static_cast<Session*> (arg);
    const auto start = s.played.load();
    for (int c = 0; c < channels; ++c)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (s.sendPorts[c], frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            const auto n = start + i;
            const double hz = c == 0 ? 440.0 : 660.0;
            out[i] = n >= s.burstStart && n < s.burstEnd
                         ? burstLevel * static_cast<float> (std::sin (twoPi * hz * (n - s.burstStart) / s.sampleRate))
                         : 0.0f;
        }
    }
    s.played.store (start + frames);
    return 0;
}

int record (jack_nframes_t frames, void* arg)
{
    auto& s = *static_cast<Session*> (arg);
    const auto start = s.recordedFrames.load();
    const auto capacity = static_cast<jack_nframes_t> (s.recorded[0].size());
    const auto count = std::min (frames, capacity > start ? capacity - start : 0);
    for (int c = 0; c < channels; ++c)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (s.returnPorts[c], frames));
        std::copy (in, in + count, s.recorded[c].begin() + start);
    }
    s.recordedFrames.store (start + count);
    return 0;
}

bool waitForPort (jack_client_t* client, const std::string& name)
{
    for (int tries = 0; tries < portWaitSeconds * 10; ++tries)
    {
        if (jack_port_by_name (client, name.c_str()) != nullptr)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return false;
}

int failure (const std::string& message)
{
    std::fprintf (stderr, "kestrand-jack-probe: %s\n", message.c_str());
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 6 || argc == 5)
        return failure ("usage: kestrand-jack-probe CLIENT [SECONDS [tail|dry [INPUTS OUTPUTS]]]");

    const std::string target = argv[1];
    const double seconds = argc >= 3 ? std::atof (argv[2]) : 3.0;
    // "dry": the plug-in is set to mix 0, so the burst must come back without a tail.
    const bool expectDry = argc >= 4 && std::string (argv[3]) == "dry";
    if (argc >= 4 && ! expectDry && std::string (argv[3]) != "tail")
        return failure ("the third argument is tail or dry");
    const std::string inputs = target + ":" + (argc == 6 ? argv[4] : "audio_in_");
    const std::string outputs = target + ":" + (argc == 6 ? argv[5] : "audio_out_");
    if (! (seconds >= burstStartSeconds + burstSeconds + tailToSeconds))
        return failure ("SECONDS is too short for the burst and its tail");

    Client source ("kestrand-probe-source", JackPortIsOutput);
    Client sink ("kestrand-probe-sink", JackPortIsInput);
    if (! source.ok() || ! sink.ok())
        return failure ("cannot open JACK clients (is the server running?)");

    Session session;
    session.sampleRate = jack_get_sample_rate (source.handle);
    session.burstStart = static_cast<jack_nframes_t> (burstStartSeconds * session.sampleRate);
    session.burstEnd = static_cast<jack_nframes_t> ((burstStartSeconds + burstSeconds) * session.sampleRate);
    const auto totalFrames = static_cast<std::size_t> (seconds * session.sampleRate);
    for (auto& channel : session.recorded)
        channel.assign (totalFrames, 0.0f);
    session.sendPorts = source.ports;
    session.returnPorts = sink.ports;

    for (int c = 0; c < channels; ++c)
    {
        const auto n = std::to_string (c + 1);
        if (! waitForPort (source.handle, inputs + n) || ! waitForPort (source.handle, outputs + n))
            return failure ("no audio ports of " + target);
    }

    // The sink records from the first cycle, the source starts counting once connected.
    jack_set_process_callback (sink.handle, record, &session);
    if (jack_activate (sink.handle) != 0)
        return failure ("cannot start the recording client");
    for (int c = 0; c < channels; ++c)
    {
        const auto n = std::to_string (c + 1);
        if (jack_connect (sink.handle, (outputs + n).c_str(), jack_port_name (sink.ports[c])) != 0)
            return failure ("cannot connect " + outputs + n);
    }

    jack_set_process_callback (source.handle, play, &session);
    if (jack_activate (source.handle) != 0)
        return failure ("cannot start the playing client");
    for (int c = 0; c < channels; ++c)
    {
        const auto n = std::to_string (c + 1);
        if (jack_connect (source.handle, jack_port_name (source.ports[c]), (inputs + n).c_str()) != 0)
            return failure ("cannot connect " + inputs + n);
    }

    // The recording starts a little before the burst is played, so the burst lands inside it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (2.0 * seconds + portWaitSeconds);
    while (session.recordedFrames.load() < totalFrames && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

    jack_deactivate (source.handle);
    jack_deactivate (sink.handle);

    const auto frames = session.recordedFrames.load();
    if (frames < totalFrames)
        return failure ("only " + std::to_string (frames) + " of " + std::to_string (totalFrames) + " frames came back in time");

    // Find the burst in the recording: the first sample clearly above silence.
    std::size_t onset = totalFrames;
    for (int c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < totalFrames; ++i)
        {
            if (! std::isfinite (session.recorded[c][i]))
                return failure ("a non-finite sample came back");
            if (std::abs (session.recorded[c][i]) > silenceBelow)
            {
                onset = std::min (onset, i);
                break;
            }
        }

    const auto burstFrames = session.burstEnd - session.burstStart;
    const auto tailFrom = onset + burstFrames + static_cast<std::size_t> (tailFromSeconds * session.sampleRate);
    const auto tailTo = onset + burstFrames + static_cast<std::size_t> (tailToSeconds * session.sampleRate);
    if (onset == totalFrames || tailTo > totalFrames)
        return failure ("the burst never came back, or came back too late to hear its tail");
    if (onset < session.burstStart)
        return failure ("sound came back before the burst was played");

    float burstPeak = 0.0f;
    double tailSquares = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        for (std::size_t i = onset; i < onset + burstFrames; ++i)
            burstPeak = std::max (burstPeak, std::abs (session.recorded[c][i]));
        for (std::size_t i = tailFrom; i < tailTo; ++i)
            tailSquares += static_cast<double> (session.recorded[c][i]) * session.recorded[c][i];
    }
    const auto tailRms = static_cast<float> (std::sqrt (tailSquares / static_cast<double> (channels * (tailTo - tailFrom))));

    std::printf ("kestrand-jack-probe: %zu frames at %.0f Hz through %s; burst back after %.3f s, peak %.3f; "
                 "tail RMS %.2e from %.1f to %.1f s after it\n",
                 totalFrames, session.sampleRate, target.c_str(), static_cast<double> (onset) / session.sampleRate,
                 static_cast<double> (burstPeak), static_cast<double> (tailRms), tailFromSeconds, tailToSeconds);

    if (burstPeak < burstAbove)
        return failure ("the burst came back too quiet");
    if (expectDry)
        return tailRms < silenceBelow ? 0 : failure ("a reverb tail after the burst, with the mix set to 0 through jalv's control port");
    if (tailRms < tailRmsAbove)
        return failure ("no reverb tail after the burst");
    return 0;
}
