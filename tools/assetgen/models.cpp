// models.cpp - the aircraft, the tower and the game-over text as RMDL files.
//
// Solids are built from convex pieces whose faces are turned to face away
// from the piece's centre, so every outer face winds counter-clockwise seen
// from outside; normals are flat (one per triangle) and unit length.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "assetgen.h"
#include "atomic_write.h"
#include "game/extents.h"
#include "rmdl/rmdl.h"

namespace {

using Tris = std::vector<Vertex>;

// ---- Building blocks --------------------------------------------------------

// Texture coordinates for a face: planar, on the two axes the face spans most.
glm::vec2 planarUv(glm::vec3 p, glm::vec3 n, float scale)
{
    const glm::vec3 a = glm::abs(n);
    if (a.x >= a.y && a.x >= a.z) return glm::vec2(p.z, p.y) * scale;
    if (a.y >= a.z) return glm::vec2(p.x, p.z) * scale;
    return glm::vec2(p.x, p.y) * scale;
}

// One flat triangle, wound so that its front faces away from inside.
void addTriangle(Tris& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 inside,
                 const glm::vec2* uv = nullptr)
{
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-7f) return;  // degenerate: nothing to draw
    n /= len;
    glm::vec2 ta = uv ? uv[0] : planarUv(a, n, 0.1f);
    glm::vec2 tb = uv ? uv[1] : planarUv(b, n, 0.1f);
    glm::vec2 tc = uv ? uv[2] : planarUv(c, n, 0.1f);
    if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0.0f) {
        std::swap(b, c);
        std::swap(tb, tc);
        n = -n;
    }
    out.push_back(Vertex{a, n, ta});
    out.push_back(Vertex{b, n, tb});
    out.push_back(Vertex{c, n, tc});
}

void addQuad(Tris& out, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 inside)
{
    addTriangle(out, a, b, c, inside);
    addTriangle(out, a, c, d, inside);
}

// A convex piece between two four-cornered sections (corners in the same
// order around each section): four sides and two caps.
void addSegment(Tris& out, const glm::vec3 s0[4], const glm::vec3 s1[4])
{
    glm::vec3 inside(0.0f);
    for (int i = 0; i < 4; ++i) inside += s0[i] + s1[i];
    inside /= 8.0f;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        addQuad(out, s0[i], s0[j], s1[j], s1[i], inside);
    }
    addQuad(out, s0[0], s0[1], s0[2], s0[3], inside);
    addQuad(out, s1[0], s1[1], s1[2], s1[3], inside);
}

// An axis-aligned section across x at x, spanning z in +-halfZ, y in [y0, y1].
void sectionX(glm::vec3 s[4], float x, float halfZ, float y0, float y1)
{
    s[0] = {x, y0, -halfZ};
    s[1] = {x, y0, halfZ};
    s[2] = {x, y1, halfZ};
    s[3] = {x, y1, -halfZ};
}

void addBox(Tris& out, glm::vec3 lo, glm::vec3 hi)
{
    glm::vec3 a[4], b[4];
    sectionX(a, lo.x, 0.0f, lo.y, hi.y);
    sectionX(b, hi.x, 0.0f, lo.y, hi.y);
    for (int i = 0; i < 4; ++i) {
        a[i].z = (i == 0 || i == 3) ? lo.z : hi.z;
        b[i].z = a[i].z;
    }
    addSegment(out, a, b);
}

// ---- The aircraft -----------------------------------------------------------
// Nose towards -x (the game turns it half a turn to face the towers). Its
// extremes are fixed by the game's collision box: x from -16.47818 (the
// propeller) to 14 (the tail), y from -2 (a propeller tip) to 11.013332 (the
// top of the fin).
constexpr float noseX = -16.47818f;
constexpr float tailX = 14.0f;
constexpr float finTopY = 11.013332f;
constexpr float propTipY = -2.0f;

// Fuselage: sections from the nose to the tail (x, half width, bottom, top).
void addFuselage(Tris& t)
{
    const float hull[][4] = {
        {noseX + 0.6f, 0.5f, 0.2f, 1.1f},
        {-14.0f, 1.4f, -0.7f, 2.1f},
        {-9.0f, 1.8f, -1.2f, 2.6f},
        {-4.0f, 1.7f, -1.1f, 2.5f},
        {6.0f, 0.9f, 0.0f, 2.2f},
        {tailX, 0.35f, 1.3f, 2.3f},
    };
    const int sections = sizeof hull / sizeof hull[0];
    for (int i = 0; i + 1 < sections; ++i) {
        glm::vec3 a[4], b[4];
        sectionX(a, hull[i][0], hull[i][1], hull[i][2], hull[i][3]);
        sectionX(b, hull[i + 1][0], hull[i + 1][1], hull[i + 1][2], hull[i + 1][3]);
        addSegment(t, a, b);
    }
}

// Canopy: a wedge on the fuselage behind the engine; then the propeller's
// hub and blade in front of the nose.
void addCanopyAndPropeller(Tris& t)
{
    glm::vec3 a[4], b[4], c[4];
    sectionX(a, -11.5f, 0.9f, 2.3f, 2.4f);
    sectionX(b, -6.5f, 1.0f, 2.3f, 3.9f);
    addSegment(t, a, b);
    sectionX(c, -4.5f, 0.8f, 2.3f, 2.6f);
    addSegment(t, b, c);
    addBox(t, {noseX + 0.15f, 0.25f, -0.45f}, {noseX + 0.6f, 1.05f, 0.45f});
    addBox(t, {noseX, propTipY, -0.25f}, {noseX + 0.15f, 3.3f, 0.25f});
}

// Main wings: swept back, thin, through the fuselage, tips raised so that
// the fixed side-on camera sees them as more than a line. Then the
// tailplane.
void addWings(Tris& t)
{
    constexpr float wingSpan = 13.0f, tipRise = 2.4f;
    glm::vec3 a[4], b[4];
    a[0] = {-10.0f, -0.5f, 0.0f}; a[1] = {-4.5f, -0.5f, 0.0f};
    a[2] = {-4.5f, 0.1f, 0.0f};   a[3] = {-10.0f, 0.1f, 0.0f};
    for (int side = -1; side <= 1; side += 2) {
        const float tip = wingSpan * static_cast<float>(side);
        b[0] = {-8.0f, tipRise - 0.2f, tip}; b[1] = {-5.2f, tipRise - 0.2f, tip};
        b[2] = {-5.2f, tipRise + 0.15f, tip}; b[3] = {-8.0f, tipRise + 0.15f, tip};
        addSegment(t, a, b);
    }
    a[0] = {9.0f, 1.5f, 0.0f};  a[1] = {13.5f, 1.5f, 0.0f};
    a[2] = {13.5f, 1.8f, 0.0f}; a[3] = {9.0f, 1.8f, 0.0f};
    for (int side = -1; side <= 1; side += 2) {
        const float tip = 5.5f * static_cast<float>(side);
        b[0] = {11.5f, 1.55f, tip}; b[1] = {13.6f, 1.55f, tip};
        b[2] = {13.6f, 1.75f, tip}; b[3] = {11.5f, 1.75f, tip};
        addSegment(t, a, b);
    }
}

// Fin: swept, from the top of the tail up to the fin's tip.
void addFin(Tris& t)
{
    glm::vec3 a[4], b[4];
    a[0] = {7.0f, 2.0f, -0.3f}; a[1] = {7.0f, 2.0f, 0.3f};
    a[2] = {tailX, 2.0f, 0.3f}; a[3] = {tailX, 2.0f, -0.3f};
    b[0] = {11.6f, finTopY, -0.15f}; b[1] = {11.6f, finTopY, 0.15f};
    b[2] = {13.8f, finTopY, 0.15f};  b[3] = {13.8f, finTopY, -0.15f};
    addSegment(t, a, b);
}

Tris aircraft()
{
    Tris t;
    addFuselage(t);
    addCanopyAndPropeller(t);
    addWings(t);
    addFin(t);
    return t;
}

// ---- The tower --------------------------------------------------------------
// Centred on its origin. x and z within +-0.900558 and y within +-5.318904:
// at the game's five times scale that is exactly the hit box. The sides map
// the picture's width across a face and repeat it up the face in proportion.
constexpr float towerHalfWidth = 0.900558f;
constexpr float towerHalfHeight = 5.318904f;
constexpr float textureAspect = 2.0f;  // the facade picture is twice as tall as wide

Tris tower()
{
    Tris t;
    const float w = towerHalfWidth, h = towerHalfHeight;
    const float vRepeat = (2.0f * h) / (2.0f * w) / textureAspect;
    const glm::vec3 centre(0.0f);
    // Four sides, each (corner, across) with the face's outward normal.
    const glm::vec3 corners[4] = {{-w, 0, w}, {w, 0, w}, {w, 0, -w}, {-w, 0, -w}};
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 a = corners[i], b = corners[(i + 1) % 4];
        const glm::vec3 p0(a.x, -h, a.z), p1(b.x, -h, b.z), p2(b.x, h, b.z), p3(a.x, h, a.z);
        const glm::vec2 uv0[3] = {{0, 0}, {1, 0}, {1, vRepeat}};
        const glm::vec2 uv1[3] = {{0, 0}, {1, vRepeat}, {0, vRepeat}};
        addTriangle(t, p0, p1, p2, centre, uv0);
        addTriangle(t, p0, p2, p3, centre, uv1);
    }
    // Roof and floor: one spot of bare wall, so no window lands on a roof.
    const glm::vec2 wallSpot(0.02f, 0.01f);
    const glm::vec2 cap[3] = {wallSpot, wallSpot, wallSpot};
    for (int s = -1; s <= 1; s += 2) {
        const float y = h * static_cast<float>(s);
        addTriangle(t, {-w, y, -w}, {w, y, -w}, {w, y, w}, centre, cap);
        addTriangle(t, {-w, y, -w}, {w, y, w}, {-w, y, w}, centre, cap);
    }
    return t;
}

// ---- The game-over text -----------------------------------------------------
// Block letters on a 5 by 7 grid, as flat quads facing +z. The overlay
// shader divides x by the window's aspect, so x here is in height units.
// texCoord.y tells the shader which layer it draws: 1 the letters, 0 their
// dark outline, which sits behind them.
constexpr char gameOverText[] = "GAME OVER";
constexpr float textWidth = 2.6f;  // in clip units before the aspect divide
constexpr float outline = 0.35f;   // of a cell
constexpr float outlineDepth = 0.1f;

constexpr int glyphW = 5, glyphH = 7;
struct Glyph {
    char letter;
    const char* rows[glyphH];
};
const Glyph glyphs[] = {
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
};

// Lit cells of letter c at (row, col); a space or an unknown letter has none.
bool lit(char c, int row, int col)
{
    for (const Glyph& g : glyphs) {
        if (g.letter == c) return g.rows[row][col] == '#';
    }
    return false;
}

void addFlatQuad(Tris& out, float x0, float y0, float x1, float y1, float z, float layer)
{
    const glm::vec3 n(0.0f, 0.0f, 1.0f);
    const glm::vec3 a(x0, y0, z), b(x1, y0, z), c(x1, y1, z), d(x0, y1, z);
    const glm::vec2 uv(0.0f, layer);
    // Counter-clockwise as seen from +z, the way the overlay shows it.
    out.insert(out.end(), {Vertex{a, n, uv}, Vertex{b, n, uv}, Vertex{c, n, uv},
                           Vertex{a, n, uv}, Vertex{c, n, uv}, Vertex{d, n, uv}});
}

Tris text()
{
    Tris t;
    const int letters = static_cast<int>(sizeof gameOverText) - 1;
    const int columns = letters * (glyphW + 1) - 1;
    const float cell = textWidth / static_cast<float>(columns);
    const float left = -textWidth / 2.0f;
    const float top = cell * static_cast<float>(glyphH) / 2.0f;
    for (int layer = 0; layer < 2; ++layer) {
        const float grow = layer == 0 ? outline * cell : 0.0f;
        const float z = layer == 0 ? outlineDepth : 0.0f;
        for (int i = 0; i < letters; ++i) {
            const char c = gameOverText[i];
            for (int row = 0; row < glyphH; ++row) {
                for (int col = 0; col < glyphW; ++col) {
                    if (!lit(c, row, col)) continue;
                    // Merge a horizontal run of cells into one quad.
                    int end = col;
                    while (end + 1 < glyphW && lit(c, row, end + 1)) ++end;
                    const float x0 = left + cell * static_cast<float>(i * (glyphW + 1) + col);
                    const float x1 = left + cell * static_cast<float>(i * (glyphW + 1) + end + 1);
                    const float y1 = top - cell * static_cast<float>(row);
                    const float y0 = y1 - cell;
                    addFlatQuad(t, x0 - grow, y0 - grow, x1 + grow, y1 + grow, z, static_cast<float>(layer));
                    col = end;
                }
            }
        }
    }
    return t;
}

// ---- Writing ----------------------------------------------------------------

bool writeModel(const std::string& path, Tris tris)
{
    Mesh mesh{static_cast<uint32_t>(tris.size()), tris.data()};
    return writeAtomically(path, [&](const std::string& tmp) { return RMDL_Write(&mesh, tmp.c_str()) == 0; },
                           "assetgen");
}

}  // namespace

bool writeModels(const std::string& assetsDir)
{
    const std::string dir = assetsDir + "/models";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    Tris plane = aircraft();
    // The game's collision box is built from this line: it must come out exact.
    const Mesh planeMesh{static_cast<uint32_t>(plane.size()), plane.data()};
    const ExtentsLine e = aircraftExtents(planeMesh);
    char line[128];
    snprintf(line, sizeof line, extentsLineFormat, e.halfMaxY, e.halfMinY, e.halfMinX, e.halfMaxX);
    if (std::string(line) != "5.506666 -1.000000 -8.239090 7.000000\n") {
        fprintf(stderr, "assetgen: aircraft extents are %s", line);
        return false;
    }
    return writeModel(dir + "/plane.rmdl", plane) &&
           writeModel(dir + "/tower-antennaless.rmdl", tower()) &&
           writeModel(dir + "/text.rmdl", text());
}

bool writeFileAtomically(const std::string& path, const void* data, size_t size)
{
    return writeAtomically(
        path,
        [&](const std::string& tmp) {
            FILE* f = fopen(tmp.c_str(), "wb");
            bool ok = f && fwrite(data, 1, size, f) == size;
            if (f && fclose(f) != 0) ok = false;
            return ok;
        },
        "assetgen");
}
