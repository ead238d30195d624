// sounds.cpp - the three sounds as 16-bit mono PCM WAV files: a bright jump
// chirp, an explosion (noisy attack, long decay) and a spoken near-miss call,
// which espeak-ng says for us (where it is missing, the committed clip stays).
// Each is normalised to a fixed peak below full scale, so nothing clips,
// even when two play at once.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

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

// ---- The near-miss voice ------------------------------------------------------

constexpr char nearMissWords[] = "Close one!";
constexpr int espeakRate = 22050;  // espeak-ng speaks at this rate

// Runs espeak-ng (no shell: fixed arguments) to speak the words into path.
// false when it is not installed or fails.
bool speak(const std::string& path)
{
#if defined(_WIN32)
    (void)path;
    return false;
#else
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        const char* argv[] = {"espeak-ng", "-v", "en-us", "-s", "160", "-p", "55", "-w", path.c_str(),
                              nearMissWords, nullptr};
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// The samples of a 16-bit mono PCM WAV at espeak's rate; empty if it is not one.
Samples readSpeech(const std::string& path)
{
    std::vector<uint8_t> b;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        uint8_t chunk[4096];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) b.insert(b.end(), chunk, chunk + got);
        fclose(f);
    }
    if (b.size() < 12 || memcmp(b.data(), "RIFF", 4) != 0 || memcmp(b.data() + 8, "WAVE", 4) != 0) return {};
    bool pcm16mono = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = le32(b, at + 4);
        if (memcmp(b.data() + at, "fmt ", 4) == 0 && at + 24 <= b.size()) {
            pcm16mono = le16(b, at + 8) == 1 && le16(b, at + 10) == 1 && le32(b, at + 12) == espeakRate &&
                        le16(b, at + 22) == 16;
        } else if (memcmp(b.data() + at, "data", 4) == 0 && pcm16mono) {
            // espeak-ng streams its output and may leave the size unset.
            const size_t end = std::min(b.size(), at + 8 + static_cast<size_t>(size));
            Samples s;
            for (size_t i = at + 8; i + 1 < end; i += 2) s.push_back(static_cast<int16_t>(le16(b, i)) / 32768.0f);
            return s;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// Twice the rate by interpolating half-way samples, with the silence at
// both ends trimmed so the call starts the moment it is played.
Samples toGameRate(const Samples& speech)
{
    constexpr float silence = 0.01f;
    size_t first = 0, last = speech.size();
    while (first < last && std::fabs(speech[first]) < silence) ++first;
    while (last > first && std::fabs(speech[last - 1]) < silence) --last;
    Samples out;
    for (size_t i = first; i < last; ++i) {
        out.push_back(speech[i]);
        out.push_back(i + 1 < last ? 0.5f * (speech[i] + speech[i + 1]) : speech[i] * 0.5f);
    }
    return out;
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
    if (!writeWav(dir + "/jump.wav", jump(), jumpPeak) ||
        !writeWav(dir + "/explosion.wav", explosion(), explosionPeak)) {
        return false;
    }
    const std::string spoken = dir + "/near-miss.espeak.tmp";
    const bool said = speak(spoken);
    const Samples speech = said ? readSpeech(spoken) : Samples{};
    std::remove(spoken.c_str());
    if (speech.empty()) {
        fprintf(stderr, "assetgen: espeak-ng is not installed or failed; %s/near-miss.wav is left as it is\n",
                dir.c_str());
        return true;
    }
    return writeWav(dir + "/near-miss.wav", toGameRate(speech), nearMissPeak);
}
