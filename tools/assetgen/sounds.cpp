// sounds.cpp - the three sounds as 16-bit mono PCM WAV files: a bright jump
// chirp, an explosion (noisy attack, long decay) and the near-miss whoosh.
// Each is normalised to a fixed peak below full scale, so nothing clips,
// even when two play at once.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assetgen.h"

namespace {

constexpr int sampleRate = 44100;  // what sound servers run at: played without resampling
// Peaks leave headroom: a crash plays the explosion and the near miss at once.
constexpr float jumpPeak = 0.5f;       // about -6 dBFS
constexpr float explosionPeak = 0.7f;  // about -3 dBFS
constexpr float nearMissPeak = 0.5f;
constexpr double twoPi = 6.283185307179586;

using Samples = std::vector<float>;

// A fixed generator for noise: the same bytes on every run and machine.
struct Noise {
    uint32_t state;
    float next()
    {
        state = state * 1664525U + 1013904223U;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

Samples jump()
{
    const int n = sampleRate * 18 / 100;  // 0.18 s
    Samples s(n);
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double f = 520.0 + 1400.0 * t / 0.18;  // rising chirp
        phase += twoPi * f / sampleRate;
        const double env = std::min(1.0, t / 0.005) * std::exp(-t * 14.0);
        s[i] = static_cast<float>(env * (std::sin(phase) + 0.3 * std::sin(2.0 * phase)));
    }
    return s;
}

Samples explosion()
{
    const int n = sampleRate * 16 / 10;  // 1.6 s
    Samples s(n);
    Noise noise{0xC0FFEEU};
    float low = 0.0f, lower = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / sampleRate;
        // The low-pass closes as the blast dies away: crack first, then rumble.
        const float cutoff = 0.05f + 0.55f * std::exp(-t * 9.0f);
        low += cutoff * (noise.next() - low);
        lower += 0.02f * (low - lower);
        const float env = std::min(1.0f, t / 0.004f) * std::exp(-t * 3.2f);
        const float thump = std::sin(static_cast<float>(twoPi) * 48.0f * t) * std::exp(-t * 6.0f);
        s[i] = env * (low * 0.9f + lower * 3.0f) + 0.5f * thump;
    }
    return s;
}

Samples nearMiss()
{
    const int n = sampleRate * 45 / 100;  // 0.45 s
    Samples s(n);
    Noise noise{0xBADA55U};
    float band = 0.0f, lowState = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / sampleRate;
        const float x = t / 0.45f;
        // A swept band of noise: a whoosh that passes by.
        const float cutoff = 0.04f + 0.30f * std::sin(static_cast<float>(twoPi) * 0.5f * x);
        lowState += cutoff * (noise.next() - lowState);
        band += 0.5f * (lowState - band);
        const float env = std::sin(static_cast<float>(twoPi) * 0.5f * x);
        s[i] = (lowState - band * 0.5f) * env * env;
    }
    return s;
}

void normalise(Samples& s, float peak)
{
    float max = 0.0f;
    for (float v : s) max = std::max(max, std::fabs(v));
    if (max > 0.0f) {
        for (float& v : s) v *= peak / max;
    }
}

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

bool writeWav(const std::string& path, Samples s, float peak)
{
    normalise(s, peak);
    constexpr uint32_t bytesPerSample = 2, monoChannels = 1, fmtChunkSize = 16, pcmFormat = 1;
    const uint32_t dataSize = static_cast<uint32_t>(s.size()) * bytesPerSample;
    std::vector<uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put32(out, 36 + dataSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, fmtChunkSize);
    put16(out, pcmFormat);
    put16(out, monoChannels);
    put32(out, sampleRate);
    put32(out, sampleRate * bytesPerSample * monoChannels);
    put16(out, bytesPerSample * monoChannels);
    put16(out, 8 * bytesPerSample);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataSize);
    for (float v : s) {
        const long q = std::lround(static_cast<double>(v) * 32767.0);
        put16(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(q))));
    }
    return writeFileAtomically(path, out.data(), out.size());
}

}  // namespace

bool writeSounds(const std::string& assetsDir)
{
    const std::string dir = assetsDir + "/sounds";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return writeWav(dir + "/jump.wav", jump(), jumpPeak) &&
           writeWav(dir + "/explosion.wav", explosion(), explosionPeak) &&
           writeWav(dir + "/near-miss.wav", nearMiss(), nearMissPeak);
}
