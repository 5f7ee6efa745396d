#pragma once

// The whole sound of Kestrand: an eight-line feedback delay network with damping, decay,
// dry/wet mix, a smoothed bypass fade and output trim, plus the playing detector whose
// breathing gain pulls the wet signal back while the input plays. Plain C++, no framework.
//
// Audio runs in short chunks: first the per-sample controls (detector, breathing gain and the
// smoothed mix, bypass, damping and output gain), then the network with its eight lines as
// one 8-lane vector, then the output taps and the mix across the chunk. Every value is the
// result of the same single-precision operations in the same order as the plain per-sample
// formulation, so the result does not depend on how audio is split into blocks.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace kestrand
{

// The engine's settings record: one snapshot of the eight sound values, in plain units.
struct Settings
{
    float breathing = 0.65f;    // fraction
    float space = 0.55f;        // fraction
    float bloom = 700.0f;       // milliseconds
    float warmth = 0.55f;       // fraction
    float mix = 0.3f;           // fraction, 0 = dry, 1 = wet only
    float sensitivity = -30.0f; // dB
    bool bypass = false;
    float output = 0.0f;        // dB
};

// The numbers that define the network, in one place.
namespace network
{
    constexpr std::size_t lineCount = 8;

    constexpr std::array<double, lineCount> delayMs { 29.7, 37.1, 41.1, 43.7, 47.9, 53.3, 59.3, 67.7 };

    // Even lines are fed from the left input, odd lines from the right, with these gains.
    constexpr std::array<float, lineCount> injection { 0.18f, 0.18f, -0.18f, 0.18f, 0.18f, -0.18f, 0.18f, 0.18f };

    // Signs with which the raw delay outputs reach the two wet taps.
    constexpr std::array<float, lineCount> leftTap { 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f };
    constexpr std::array<float, lineCount> rightTap { 1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, -1.0f, 1.0f };

    constexpr float hadamardScale = 0.35355338f; // 1 / sqrt (8) in single precision
    constexpr float tapGain = 1.6f * 0.25f;
    constexpr float maxInput = 16.0f;
    constexpr float flushBelow = 1.0e-20f;

    constexpr double minSampleRate = 8000.0;
    constexpr double maxSampleRate = 384000.0;

    constexpr double attackSeconds = 0.006;
    constexpr double releaseSeconds = 0.080;
    constexpr double duckSeconds = 0.008;
    constexpr double smoothSeconds = 0.025;

    constexpr double shortestDecaySeconds = 0.6; // at space 0
    constexpr double decayRangeSeconds = 9.4;    // added at space 1, growing with space squared
    constexpr double decayFloor = 0.001;         // -60 dB

    constexpr double warmCutoffHz = 1200.0;      // damping cutoff at warmth 1; x10 at warmth 0
    constexpr double maxCutoffFraction = 0.4;    // of the sample rate
    constexpr float outputUnityBelowDb = 0.00001f;

    constexpr float breathingDepth = 0.937f;     // the wet signal never drops below 1 - depth
    constexpr float detectorEpsilon = 1.0e-12f;

    // Frames processed together; shorter than the shortest line at any rate (239 samples), so
    // no sample written in a chunk is read again within it.
    constexpr int chunkFrames = 64;
}

// The clamping range of each settings field.
namespace limits
{
    struct Range { float low, high; };
    constexpr Range fraction { 0.0f, 1.0f };
    constexpr Range bloomMs { 80.0f, 2400.0f };
    constexpr Range sensitivityDb { -54.0f, -6.0f };
    constexpr Range outputDb { -24.0f, 6.0f };

    // Below the range (and NaN) takes the low end, above takes the high end.
    constexpr float clamp (float value, Range range) noexcept
    {
        return value >= range.low ? (value <= range.high ? value : range.high) : range.low;
    }
}

// One-pole smoothing coefficient for a time constant in seconds.
inline float smoothingCoefficient (double sampleRate, double seconds) noexcept
{
    return static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * seconds)));
}

// Four floats processed lane by lane; the eight lines run as two of them, lines 0-3 and 4-7.
using Quad = float __attribute__ ((vector_size (16)));
using QuadBits = int __attribute__ ((vector_size (16)));
using LineValues = std::array<float, network::lineCount>;

class Engine
{
public:
    struct Line
    {
        std::vector<float> buffer;
        std::size_t position = 0;
    };

    struct Frame
    {
        float left;
        float right;
    };

    // Sizes and clears the delay memory for a rate and recomputes every coefficient. Allocates.
    void prepare (double newSampleRate)
    {
        // Below the range (and NaN) takes the lowest rate, above takes the highest.
        sampleRate = newSampleRate >= network::minSampleRate
                         ? (newSampleRate <= network::maxSampleRate ? newSampleRate : network::maxSampleRate)
                         : network::minSampleRate;

        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            const auto length = static_cast<std::size_t> (std::floor (sampleRate * network::delayMs[i] / 1000.0 + 0.5)) | 1u;
            lines[i].buffer.assign (length, 0.0f);
        }

        targetsValid = false; // the rate and the line lengths changed
        attackCoeff = smoothingCoefficient (sampleRate, network::attackSeconds);
        releaseCoeff = smoothingCoefficient (sampleRate, network::releaseSeconds);
        duckCoeff = smoothingCoefficient (sampleRate, network::duckSeconds);
        smoothCoeff = smoothingCoefficient (sampleRate, network::smoothSeconds);

        set (settings);
        reset();
    }

    // Clamps and stores the settings and computes every target. Once per block; never allocates.
    void set (Settings newSettings) noexcept
    {
        newSettings.breathing = limits::clamp (newSettings.breathing, limits::fraction);
        newSettings.space = limits::clamp (newSettings.space, limits::fraction);
        newSettings.bloom = limits::clamp (newSettings.bloom, limits::bloomMs);
        newSettings.warmth = limits::clamp (newSettings.warmth, limits::fraction);
        newSettings.mix = limits::clamp (newSettings.mix, limits::fraction);
        newSettings.sensitivity = limits::clamp (newSettings.sensitivity, limits::sensitivityDb);
        newSettings.output = limits::clamp (newSettings.output, limits::outputDb);
        // The costly functions run only for values that changed since they last ran (or after
        // a new rate); the same inputs always give the same targets.
        const bool fresh = ! targetsValid;
        const auto changed = [&] (float Settings::*field) { return fresh || newSettings.*field != settings.*field; };
        const bool outputChanged = changed (&Settings::output) || newSettings.bypass != settings.bypass;
        const bool bloomChanged = changed (&Settings::bloom);
        const bool sensitivityChanged = changed (&Settings::sensitivity);
        const bool warmthChanged = changed (&Settings::warmth);
        const bool spaceChanged = changed (&Settings::space);
        settings = newSettings;
        targetsValid = true;

        if (outputChanged)
        {
            if (settings.bypass || std::abs (settings.output) < network::outputUnityBelowDb)
                outputGainTarget = 1.0;
            else
                outputGainTarget = std::pow (10.0, static_cast<double> (settings.output) / 20.0);
        }

        if (bloomChanged)
            bloomCoeff = smoothingCoefficient (sampleRate, static_cast<double> (settings.bloom) / 1000.0);

        if (sensitivityChanged)
            thresholdTarget = static_cast<float> (std::pow (10.0, static_cast<double> (settings.sensitivity) / 20.0));

        if (warmthChanged)
        {
            const double brightCutoff = network::warmCutoffHz * std::pow (10.0, 1.0 - static_cast<double> (settings.warmth));
            const double cutoff = std::min (network::maxCutoffFraction * sampleRate, brightCutoff);
            dampingTarget = static_cast<float> (1.0 - std::exp (-2.0 * pi * cutoff / sampleRate));
        }

        if (spaceChanged)
        {
            const double space = settings.space;
            const double decaySeconds = network::shortestDecaySeconds + network::decayRangeSeconds * space * space;
            for (std::size_t i = 0; i < network::lineCount; ++i)
            {
                const auto length = static_cast<double> (lines[i].buffer.size());
                gainTarget[i] = static_cast<float> (std::pow (network::decayFloor, length / (sampleRate * decaySeconds)));
            }
        }
    }

    // Silences the delay memory and jumps every smoothed value to its target.
    void reset() noexcept
    {
        for (auto& line : lines)
        {
            std::fill (line.buffer.begin(), line.buffer.end(), 0.0f);
            line.position = 0;
        }
        lowpass = {};
        gain = gainTarget;

        outputGain = outputGainTarget;
        meter = 0.0f;
        envelope = 0.0f;
        breathingGain = 1.0f;

        wetMix = settings.mix;
        wetEnable = settings.bypass ? 0.0f : 1.0f;
        breathingAmount = settings.breathing;
        threshold = thresholdTarget;
        damping = dampingTarget;
    }

    bool isPrepared() const noexcept { return ! lines[0].buffer.empty(); }

    // One stereo sample through the whole sound. Requires a prepared engine.
    Frame tick (float left, float right) noexcept
    {
        Frame out {};
        process (&left, &right, &out.left, &out.right, 1);
        return out;
    }

    // Runs `frames` stereo samples through the whole sound, exactly as that many ticks would,
    // and returns the largest wet meter value among them. The outputs may be the inputs.
    // Requires a prepared engine.
    float process (const float* inL, const float* inR, float* outL, float* outR, int frames) noexcept
    {
        float meterPeak = 0.0f;
        for (int done = 0; done < frames;)
        {
            const int count = chunkLength (frames - done);
            meterPeak = std::max (meterPeak, processChunk (inL + done, inR + done, outL + done, outR + done, count));
            done += count;
        }
        return meterPeak;
    }

    std::array<Line, network::lineCount> lines;
    LineValues lowpass {};    // each line's damping filter state
    LineValues gain {};       // each line's smoothed decay gain
    LineValues gainTarget {}; // each line's decay gain from set
    double sampleRate = 48000.0;
    float envelope = 0.0f;
    float breathingGain = 1.0f;
    float wetMix = 0.3f;
    float wetEnable = 1.0f;
    float breathingAmount = 0.65f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float duckCoeff = 0.0f;
    float bloomCoeff = 0.0f;
    float smoothCoeff = 0.0f;
    float meter = 0.0f;
    double outputGain = 1.0;
    double outputGainTarget = 1.0;
    float damping = 0.0f;
    float dampingTarget = 0.0f;
    float threshold = 0.03162f;
    float thresholdTarget = 0.03162f;
    Settings settings;

private:
    static constexpr double pi = 3.14159265358979323846;
    static constexpr int chunk = network::chunkFrames;

    // Lane patterns of the first two butterfly stages, and the input feed of each half.
    static constexpr Quad pairSigns { 1.0f, -1.0f, 1.0f, -1.0f };
    static constexpr Quad quadSigns { 1.0f, 1.0f, -1.0f, -1.0f };
    static constexpr Quad injectionLow { network::injection[0], network::injection[1], network::injection[2], network::injection[3] };
    static constexpr Quad injectionHigh { network::injection[4], network::injection[5], network::injection[6], network::injection[7] };

    static float sanitise (float sample) noexcept
    {
        if (! std::isfinite (sample))
            return 0.0f;
        return std::clamp (sample, -network::maxInput, network::maxInput);
    }

    // The longest chunk that no line's read position wraps inside.
    int chunkLength (int remaining) const noexcept
    {
        auto length = static_cast<std::size_t> (std::min (remaining, chunk));
        for (const auto& line : lines)
            length = std::min (length, line.buffer.size() - line.position);
        return static_cast<int> (length);
    }

    float processChunk (const float* inL, const float* inR, float* outL, float* outR, int count) noexcept
    {
        runNetwork (inL, inR, count);
        return mixOutput (outL, outR, count);
    }

    // One frame of the controls: sanitised inputs, detector, breathing gain and the smoothed
    // mix, bypass, damping and output gain, recorded for the network and the output mix.
    void controlStep (std::size_t t, float inL, float inR) noexcept
    {
        const float left = sanitise (inL);
        const float right = sanitise (inR);
        dryL[t] = left;
        dryR[t] = right;

        const float peak = std::max (std::abs (left), std::abs (right));
        envelope += (peak - envelope) * (peak > envelope ? attackCoeff : releaseCoeff);
        threshold += (thresholdTarget - threshold) * smoothCoeff;
        breathingAmount += (settings.breathing - breathingAmount) * smoothCoeff;

        const float target = 1.0f - network::breathingDepth * breathingAmount * envelope
                                        / (envelope + threshold + network::detectorEpsilon);
        breathingGain += (target - breathingGain) * (target < breathingGain ? duckCoeff : bloomCoeff);
        breathing[t] = breathingGain;

        wetMix += (settings.mix - wetMix) * smoothCoeff;
        wetEnable += ((settings.bypass ? 0.0f : 1.0f) - wetEnable) * smoothCoeff;
        damping += (dampingTarget - damping) * smoothCoeff;
        dampingAt[t] = damping;
        wet[t] = wetMix * wetEnable;

        outputGain += (outputGainTarget - outputGain) * static_cast<double> (smoothCoeff);
        outputGainAt[t] = outputGain;
    }

    // The controls and the network, one frame at a time with the eight lines as lanes: read,
    // damp, decay, mix through the Walsh-Hadamard butterflies, write. Nothing written in a chunk
    // is read in it, so the chunk's raw delay outputs are read first (and kept for the taps),
    // turned from line order into frame order, run through the lanes, and turned back.
    void runNetwork (const float* inL, const float* inR, int count) noexcept
    {
        const auto frames = static_cast<std::size_t> (count);
        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            const float* read = lines[i].buffer.data() + lines[i].position;
            std::copy (read, read + frames, taps[i].begin());
        }
        toFrames (taps, frames);

        const Quad flushBelow = Quad {} + network::flushBelow;
        const QuadBits magnitudeBits = QuadBits {} + 0x7fffffff;
        const QuadBits evenLanes { -1, 0, -1, 0 };
        const auto flushed = [&] (Quad x)
        {
            const auto magnitude = reinterpret_cast<Quad> (reinterpret_cast<QuadBits> (x) & magnitudeBits);
            return reinterpret_cast<Quad> (reinterpret_cast<QuadBits> (x) & ~(magnitude < flushBelow));
        };

        Quad filteredLow = loadQuad (lowpass.data()), filteredHigh = loadQuad (lowpass.data() + 4);
        Quad decayLow = loadQuad (gain.data()), decayHigh = loadQuad (gain.data() + 4);
        const Quad targetLow = loadQuad (gainTarget.data()), targetHigh = loadQuad (gainTarget.data() + 4);

        for (std::size_t t = 0; t < frames; ++t)
        {
            controlStep (t, inL[t], inR[t]);
            filteredLow = flushed (filteredLow + (frameLow[t] - filteredLow) * dampingAt[t]);
            filteredHigh = flushed (filteredHigh + (frameHigh[t] - filteredHigh) * dampingAt[t]);
            decayLow += (targetLow - decayLow) * smoothCoeff;
            decayHigh += (targetHigh - decayHigh) * smoothCoeff;
            const Quad gLow = filteredLow * decayLow;
            const Quad gHigh = filteredHigh * decayHigh;

            const Quad kLow = __builtin_shufflevector (gLow, gLow, 0, 0, 2, 2) + __builtin_shufflevector (gLow, gLow, 1, 1, 3, 3) * pairSigns;
            const Quad kHigh = __builtin_shufflevector (gHigh, gHigh, 0, 0, 2, 2) + __builtin_shufflevector (gHigh, gHigh, 1, 1, 3, 3) * pairSigns;
            const Quad mLow = __builtin_shufflevector (kLow, kLow, 0, 1, 0, 1) + __builtin_shufflevector (kLow, kLow, 2, 3, 2, 3) * quadSigns;
            const Quad mHigh = __builtin_shufflevector (kHigh, kHigh, 0, 1, 0, 1) + __builtin_shufflevector (kHigh, kHigh, 2, 3, 2, 3) * quadSigns;

            const auto left = reinterpret_cast<QuadBits> (Quad {} + dryL[t]);
            const auto right = reinterpret_cast<QuadBits> (Quad {} + dryR[t]);
            const auto input = reinterpret_cast<Quad> ((left & evenLanes) | (right & ~evenLanes));
            frameLow[t] = network::hadamardScale * (mLow + mHigh) + injectionLow * input;
            frameHigh[t] = network::hadamardScale * (mLow - mHigh) + injectionHigh * input;
        }

        storeQuad (lowpass.data(), filteredLow);
        storeQuad (lowpass.data() + 4, filteredHigh);
        storeQuad (gain.data(), decayLow);
        storeQuad (gain.data() + 4, decayHigh);

        toRows (written, frames);
        for (std::size_t i = 0; i < network::lineCount; ++i)
        {
            auto& line = lines[i];
            std::copy (written[i].begin(), written[i].begin() + count, line.buffer.begin() + static_cast<std::ptrdiff_t> (line.position));
            if ((line.position += frames) == line.buffer.size())
                line.position = 0;
        }
    }

    using Rows = std::array<std::array<float, network::chunkFrames>, network::lineCount>;
    using Frames = std::array<Quad, network::chunkFrames>;

    static Quad loadQuad (const float* source) noexcept
    {
        Quad quad;
        __builtin_memcpy (&quad, source, sizeof (quad));
        return quad;
    }

    static void storeQuad (float* destination, Quad quad) noexcept
    {
        __builtin_memcpy (destination, &quad, sizeof (quad));
    }

    // Four rows of four values become four columns (an exact copy, only rearranged).
    static void transposeQuads (Quad& a, Quad& b, Quad& c, Quad& d) noexcept
    {
        const Quad ab0 = __builtin_shufflevector (a, b, 0, 4, 1, 5);
        const Quad ab1 = __builtin_shufflevector (a, b, 2, 6, 3, 7);
        const Quad cd0 = __builtin_shufflevector (c, d, 0, 4, 1, 5);
        const Quad cd1 = __builtin_shufflevector (c, d, 2, 6, 3, 7);
        a = __builtin_shufflevector (ab0, cd0, 0, 1, 4, 5);
        b = __builtin_shufflevector (ab0, cd0, 2, 3, 6, 7);
        c = __builtin_shufflevector (ab1, cd1, 0, 1, 4, 5);
        d = __builtin_shufflevector (ab1, cd1, 2, 3, 6, 7);
    }

    // Line-ordered rows to frame order: lines 0-3 of each frame in frameLow, 4-7 in frameHigh.
    void toFrames (const Rows& rows, std::size_t frames) noexcept
    {
        for (std::size_t t = 0; t < frames; t += 4)
        {
            for (std::size_t half = 0; half < 2; ++half)
            {
                Quad a = loadQuad (rows[4 * half].data() + t), b = loadQuad (rows[4 * half + 1].data() + t);
                Quad c = loadQuad (rows[4 * half + 2].data() + t), d = loadQuad (rows[4 * half + 3].data() + t);
                transposeQuads (a, b, c, d);
                auto& out = half == 0 ? frameLow : frameHigh;
                out[t] = a;
                out[t + 1] = b;
                out[t + 2] = c;
                out[t + 3] = d;
            }
        }
    }

    // Frame order back to line-ordered rows.
    void toRows (Rows& rows, std::size_t frames) const noexcept
    {
        for (std::size_t t = 0; t < frames; t += 4)
        {
            for (std::size_t half = 0; half < 2; ++half)
            {
                const auto& in = half == 0 ? frameLow : frameHigh;
                Quad a = in[t], b = in[t + 1], c = in[t + 2], d = in[t + 3];
                transposeQuads (a, b, c, d);
                storeQuad (rows[4 * half].data() + t, a);
                storeQuad (rows[4 * half + 1].data() + t, b);
                storeQuad (rows[4 * half + 2].data() + t, c);
                storeQuad (rows[4 * half + 3].data() + t, d);
            }
        }
    }

    // The two wet taps, the mix, the output gain and the wet meter, four frames at a time
    // (the output gain and the meter in double precision).
    float mixOutput (float* outL, float* outR, int count) noexcept
    {
        using Doubles = double __attribute__ ((vector_size (32)));
        const auto frames = static_cast<std::size_t> (count);

        for (std::size_t t = 0; t < frames; t += 4)
        {
            Quad sumL {};
            Quad sumR {};
            for (std::size_t i = 0; i < network::lineCount; ++i)
            {
                const Quad raw = loadQuad (taps[i].data() + t);
                sumL += network::leftTap[i] * raw;
                sumR += network::rightTap[i] * raw;
            }
            const Quad wetL = network::tapGain * sumL;
            const Quad wetR = network::tapGain * sumR;

            const Quad amount = loadQuad (wet.data() + t);
            const Quad breath = loadQuad (breathing.data() + t);
            Doubles level;
            __builtin_memcpy (&level, outputGainAt.data() + t, sizeof (level));

            const Quad louder = larger (magnitude (wetL), magnitude (wetR));
            const Doubles meters = level * __builtin_convertvector (louder, Doubles) * __builtin_convertvector (breath, Doubles)
                                   * __builtin_convertvector (amount, Doubles);
            storeQuad (meterAt.data() + t, __builtin_convertvector (meters, Quad));

            const Quad mixedL = loadQuad (dryL.data() + t) * (1.0f - amount) + amount * breath * wetL;
            const Quad mixedR = loadQuad (dryR.data() + t) * (1.0f - amount) + amount * breath * wetR;
            storeQuad (wetOutL.data() + t, __builtin_convertvector (level * __builtin_convertvector (mixedL, Doubles), Quad));
            storeQuad (wetOutR.data() + t, __builtin_convertvector (level * __builtin_convertvector (mixedR, Doubles), Quad));
        }

        std::copy (wetOutL.begin(), wetOutL.begin() + count, outL);
        std::copy (wetOutR.begin(), wetOutR.begin() + count, outR);
        meter = meterAt[frames - 1];
        return *std::max_element (meterAt.begin(), meterAt.begin() + count);
    }

    static Quad magnitude (Quad x) noexcept
    {
        return reinterpret_cast<Quad> (reinterpret_cast<QuadBits> (x) & (QuadBits {} + 0x7fffffff));
    }

    // Lane by lane what std::max gives: b where a < b, else a.
    static Quad larger (Quad a, Quad b) noexcept
    {
        const auto takeB = a < b;
        return reinterpret_cast<Quad> ((reinterpret_cast<QuadBits> (b) & takeB) | (reinterpret_cast<QuadBits> (a) & ~takeB));
    }

    // Per-frame values of the current chunk.
    std::array<float, chunk> dryL {}, dryR {}, breathing {}, dampingAt {}, wet {};
    std::array<double, chunk> outputGainAt {};
    std::array<float, chunk> meterAt {}, wetOutL {}, wetOutR {};
    Rows taps {};        // raw delay outputs, line by line
    Rows written {};     // what the lines take in, line by line
    bool targetsValid = false; // whether the targets follow the stored settings at this rate
    Frames frameLow {};  // lines 0-3 of each frame: raw delay outputs, then what the lines take in
    Frames frameHigh {}; // lines 4-7 likewise
};

} // namespace kestrand
