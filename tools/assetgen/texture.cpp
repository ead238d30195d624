// texture.cpp - the tower facade: concrete floors with lit and dark windows,
// one tile of four windows by eight floors that repeats without a seam.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "assetgen.h"

namespace {

constexpr int texW = 256, texH = 512;  // twice as tall as wide, as the tower's UVs expect
constexpr int windowsAcross = 4, floors = 8;
constexpr int channels = 3;

// A fixed integer hash: the same picture on every machine.
uint32_t hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float unit(uint32_t h) { return static_cast<float>(h & 0xffffU) / 65535.0f; }

// Smooth noise that wraps at the tile's edges (period in cells).
float tiledNoise(int x, int y, int cell, uint32_t seed)
{
    const int cellsX = texW / cell, cellsY = texH / cell;
    const float fx = static_cast<float>(x) / static_cast<float>(cell);
    const float fy = static_cast<float>(y) / static_cast<float>(cell);
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    auto at = [&](int cx, int cy) {
        return unit(hash(seed ^ hash(static_cast<uint32_t>((cx % cellsX) + 4096 * (cy % cellsY)))));
    };
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

uint8_t toByte(float v)
{
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

namespace {

struct Rgb {
    float r, g, b;
};

// One texel of the facade: concrete, or a window's frame, lit glass or dark glass.
Rgb facade(int x, int y)
{
    constexpr int bayW = texW / windowsAcross, floorH = texH / floors;
    constexpr int marginX = 9, sillH = 16, lintelH = 10, frame = 3;
    // Warm grey concrete with a little grain and wide stains.
    const float grain = unit(hash(static_cast<uint32_t>(x + y * texW) ^ 0x5bd1e995U)) * 0.06f;
    const float stain = tiledNoise(x, y, 32, 0x1234U) * 0.10f;
    Rgb c{0.62f + grain + stain, 0.58f + grain + stain, 0.52f + grain + stain};

    const int bay = x / bayW, floor = y / floorH;
    const int bx = x % bayW, fy = y % floorH;
    // A darker band where each floor's slab meets the facade.
    if (fy < 4) { c.r *= 0.72f; c.g *= 0.72f; c.b *= 0.74f; }

    const bool inWindow = bx >= marginX && bx < bayW - marginX && fy >= sillH && fy < floorH - lintelH;
    if (!inWindow) return c;
    const bool onFrame = bx < marginX + frame || bx >= bayW - marginX - frame || fy < sillH + frame ||
                         fy >= floorH - lintelH - frame || std::abs(bx - bayW / 2) < 2;
    const uint32_t h = hash(static_cast<uint32_t>(bay + 31 * floor) ^ 0x9e3779b9U);
    const bool litWindow = (h % 100U) < 35U;
    const float t = static_cast<float>(fy - sillH) / static_cast<float>(floorH - lintelH - sillH);
    if (onFrame) return {0.20f, 0.21f, 0.23f};
    if (litWindow) {
        // Warm interior light, brighter towards the ceiling.
        const float glow = 0.85f + 0.15f * t;
        return {1.00f * glow, 0.83f * glow, 0.46f * glow};
    }
    // Dark glass reflecting the sky: a vertical gradient.
    return {0.16f + 0.18f * t, 0.24f + 0.22f * t, 0.34f + 0.26f * t};
}

}  // namespace

bool writeTexture(const std::string& assetsDir)
{
    const std::string dir = assetsDir + "/textures";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    std::vector<uint8_t> pixels(static_cast<size_t>(texW) * texH * channels);
    for (int y = 0; y < texH; ++y) {
        for (int x = 0; x < texW; ++x) {
            const Rgb c = facade(x, y);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * texW + x) * channels];
            p[0] = toByte(c.r);
            p[1] = toByte(c.g);
            p[2] = toByte(c.b);
        }
    }

    std::vector<uint8_t> png;
    auto collect = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(collect, &png, texW, texH, channels, pixels.data(), texW * channels)) {
        fprintf(stderr, "assetgen: could not encode the tower picture\n");
        return false;
    }
    return writeFileAtomically(dir + "/tower.png", png.data(), png.size());
}
