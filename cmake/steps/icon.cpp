// skyhop-icon - renders the game's aircraft model into a square PNG icon with
// a transparent background: a small software rasteriser (flat shading, depth
// buffer, 4x4 supersampling), so it needs no GPU and gives the same bytes on
// every run.
//   skyhop-icon MODEL.rmdl OUT.png SIZE
//   skyhop-icon MODEL.rmdl OUT.h SIZE...   the same pixels as C++ arrays, for
//                                          a program to build in (the game's
//                                          window icon on X11)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <stb_image_write.h>

#include "rmdl/rmdl.h"

namespace {

constexpr int supersample = 4;
constexpr float margin = 0.06f;          // of the icon's side, left clear all round
constexpr float finColourAbove = 3.0f;   // model y above which the fin is cream, as in the game
const glm::vec3 bodyColour(0.86f, 0.20f, 0.16f);
const glm::vec3 finColour(0.93f, 0.90f, 0.82f);
const glm::vec3 toLight = glm::normalize(glm::vec3(-0.4f, 0.8f, 0.6f));
constexpr float ambient = 0.35f;

struct Pixel {
    glm::vec3 colour{0.0f};
    float depth = std::numeric_limits<float>::infinity();
    bool covered = false;
};

float edge(glm::vec2 a, glm::vec2 b, glm::vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// The supersampled picture: n by n samples of the model seen by view.
struct Raster {
    int n;
    glm::mat4 view;
    std::vector<glm::vec3> p;  // each vertex in view space
    float scale;
    glm::vec2 centre;
    std::vector<Pixel> image;

    glm::vec2 toScreen(glm::vec3 v) const
    {
        return glm::vec2((v.x - centre.x) * scale + static_cast<float>(n) * 0.5f,
                         (centre.y - v.y) * scale + static_cast<float>(n) * 0.5f);
    }
};

// A three-quarter view from ahead and above, nose to the right, fitted to
// the picture within its margin.
Raster framed(const Mesh& mesh, int size)
{
    Raster r;
    r.n = size * supersample;
    r.view = glm::mat4(1.0f);
    r.view = glm::rotate(r.view, glm::radians(20.0f), glm::vec3(1, 0, 0));
    r.view = glm::rotate(r.view, glm::radians(150.0f), glm::vec3(0, 1, 0));
    r.p.resize(mesh.vertexCount);
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        r.p[i] = glm::vec3(r.view * glm::vec4(mesh.vertices[i].position, 1.0f));
        lo = glm::min(lo, glm::vec2(r.p[i]));
        hi = glm::max(hi, glm::vec2(r.p[i]));
    }
    r.scale = static_cast<float>(r.n) * (1.0f - 2.0f * margin) / std::max(hi.x - lo.x, hi.y - lo.y);
    r.centre = (lo + hi) * 0.5f;
    r.image.resize(static_cast<size_t>(r.n) * r.n);
    return r;
}

// Triangle t (its first vertex's index), flat shaded, into the depth-tested samples.
void drawTriangle(Raster& r, const Mesh& mesh, uint32_t t)
{
    const glm::vec3 normal = glm::normalize(glm::mat3(r.view) * mesh.vertices[t].normal);
    if (normal.z <= 0.0f) return;  // faces away from the viewer
    const glm::vec3 base = mesh.vertices[t].position.y > finColourAbove ? finColour : bodyColour;
    const glm::vec3 colour = base * (ambient + (1.0f - ambient) * std::max(0.0f, glm::dot(normal, toLight)));
    const glm::vec2 a = r.toScreen(r.p[t]), b = r.toScreen(r.p[t + 1]), c = r.toScreen(r.p[t + 2]);
    const float area = edge(a, b, c);
    if (std::fabs(area) < 1e-6f) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(r.n - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(r.n - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const glm::vec2 q(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const float wa = edge(b, c, q) / area, wb = edge(c, a, q) / area, wc = edge(a, b, q) / area;
            if (wa < 0 || wb < 0 || wc < 0) continue;
            const float depth = -(wa * r.p[t].z + wb * r.p[t + 1].z + wc * r.p[t + 2].z);
            Pixel& px = r.image[static_cast<size_t>(y) * r.n + x];
            if (depth < px.depth) px = Pixel{colour, depth, true};
        }
    }
}

// Each supersample block averaged; coverage becomes alpha, so edges are smooth.
std::vector<unsigned char> downsampled(const Raster& r, int size)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            glm::vec3 sum(0.0f);
            int covered = 0;
            for (int sy = 0; sy < supersample; ++sy)
                for (int sx = 0; sx < supersample; ++sx) {
                    const Pixel& px = r.image[static_cast<size_t>(y * supersample + sy) * r.n + x * supersample + sx];
                    if (px.covered) {
                        sum += px.colour;
                        ++covered;
                    }
                }
            unsigned char* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            const glm::vec3 c = covered ? sum / static_cast<float>(covered) : glm::vec3(0.0f);
            for (int k = 0; k < 3; ++k) out[k] = static_cast<unsigned char>(std::lround(std::min(1.0f, c[k]) * 255.0f));
            out[3] = static_cast<unsigned char>(covered * 255 / (supersample * supersample));
        }
    }
    return rgba;
}

// The icon's RGBA pixels, top row first; empty after a message when the
// model cannot be read.
std::vector<unsigned char> render(const char* modelPath, int size)
{
    Mesh mesh;
    if (RMDL_Read(&mesh, modelPath) != 0) {
        fprintf(stderr, "skyhop-icon: cannot read %s\n", modelPath);
        return {};
    }
    Raster raster = framed(mesh, size);
    for (uint32_t t = 0; t + 2 < mesh.vertexCount; t += 3) drawTriangle(raster, mesh, t);
    RMDL_Free_Mesh(&mesh);
    return downsampled(raster, size);
}

// Every size's pixels as an array windowIconSIZE, and the list of them.
bool writeHeader(const char* path, const char* modelPath, const std::vector<int>& sizes)
{
    std::string text = "// Made by skyhop-icon from the aircraft model at build time: the window's\n"
                       "// icon in each size, RGBA, top row first.\n#pragma once\n\n";
    for (int size : sizes) {
        const std::vector<unsigned char> rgba = render(modelPath, size);
        if (rgba.empty()) return false;
        text += "constexpr unsigned char windowIcon" + std::to_string(size) + "[] = {";
        constexpr size_t perLine = 24;
        for (size_t i = 0; i < rgba.size(); ++i) {
            text += std::string(i ? "," : "") + (i % perLine ? "" : "\n    ") + std::to_string(rgba[i]);
        }
        text += "\n};\n";
    }
    text += "\nstruct WindowIconImage {\n    int size;\n    const unsigned char* rgba;\n};\n\n"
            "constexpr WindowIconImage windowIcons[] = {";
    for (int size : sizes) text += "{" + std::to_string(size) + ", windowIcon" + std::to_string(size) + "}, ";
    text += "};\n";
    FILE* out = fopen(path, "wb");
    const bool written = out && fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out && fclose(out) != 0) return false;
    if (!written) fprintf(stderr, "skyhop-icon: cannot write %s\n", path);
    return written;
}

constexpr int smallestSize = 16, largestSize = 1024;

}  // namespace

int main(int argc, char** argv)
{
    const bool header = argc >= 4 && strlen(argv[2]) > 2 && strcmp(argv[2] + strlen(argv[2]) - 2, ".h") == 0;
    if (argc < 4 || (!header && argc != 4)) {
        fprintf(stderr, "usage: skyhop-icon MODEL.rmdl OUT.png SIZE | skyhop-icon MODEL.rmdl OUT.h SIZE...\n");
        return 2;
    }
    std::vector<int> sizes;
    for (int i = 3; i < argc; ++i) {
        sizes.push_back(atoi(argv[i]));
        if (sizes.back() < smallestSize || sizes.back() > largestSize) {
            fprintf(stderr, "skyhop-icon: SIZE must be from 16 to 1024\n");
            return 2;
        }
    }
    if (header) return writeHeader(argv[2], argv[1], sizes) ? 0 : 1;
    const std::vector<unsigned char> rgba = render(argv[1], sizes[0]);
    if (rgba.empty()) return 1;
    if (!stbi_write_png(argv[2], sizes[0], sizes[0], 4, rgba.data(), sizes[0] * 4)) {
        fprintf(stderr, "skyhop-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
