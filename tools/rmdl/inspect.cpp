// inspect.cpp - telling a modder why a model is refused or what is wrong
// with one that is accepted.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <glm/geometric.hpp>

#include "atomic_write.h"
#include "rmdltool.h"

// Explains in words why an RMDL file is refused and what is flawed in one that loads. readModel
// makes its own checks first, since RMDL_Read reports only a status, and then lets RMDL_Read
// decide. problems takes a mesh that got through and gathers its findings instead of stopping at
// the first. writeMeshAtomically is the output side, used by the OBJ import.
constexpr float unitTolerance = 1e-3f;

std::string readModel(const std::string& path, Mesh* mesh)
{
    std::error_code ec;
    // Tested first because opening a directory for reading can succeed on Linux and fail only at
    // the read, which would give a vaguer reason.
    if (std::filesystem::is_directory(path, ec)) return "it is a directory";
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return std::string("it cannot be opened: ") + strerror(errno);
    char header[8];
    const size_t got = fread(header, 1, sizeof header, f);
    const bool readError = ferror(f) != 0;
    fclose(f);
    if (readError) return "it cannot be read";
    if (got < 4 || memcmp(header, "RMDL", 4) != 0) return "it does not start with \"RMDL\"";
    if (got < rmdlHeaderSize) return "it ends inside its vertex count";
    uint32_t count;
    memcpy(&count, header + 4, sizeof count);
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // Widened before multiplying, so a huge count in a damaged header cannot wrap around in 32
    // bits and pass as a small size. Only a file that is too short is refused here, and the test
    // is skipped when the size cannot be obtained.
    const uintmax_t needed = rmdlHeaderSize + uintmax_t(count) * sizeof(Vertex);
    if (!ec && size < needed) {
        char text[200];
        snprintf(text, sizeof text, "it announces %u vertices (%ju bytes) but is only %ju bytes long", count,
                 needed, size);
        return text;
    }
    if (RMDL_Read(mesh, path.c_str()) != 0) return "the game's reader refuses it";
    return "";
}

std::vector<std::string> problems(const Mesh& mesh)
{
    std::vector<std::string> found;
    char text[200];
    if (mesh.vertexCount == 0) found.push_back("it has no vertices: the game draws nothing");
    if (mesh.vertexCount % 3 != 0) {
        snprintf(text, sizeof text, "its %u vertices are not a whole number of triangles: the last %u are never drawn",
                 mesh.vertexCount, mesh.vertexCount % 3);
        found.push_back(text);
    }
    uint32_t notFinite = 0, notUnit = 0, firstNotFinite = 0, firstNotUnit = 0;
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const Vertex& v = mesh.vertices[i];
        const float all[8] = {v.position.x, v.position.y, v.position.z, v.normal.x,
                              v.normal.y,   v.normal.z,   v.texCoord.x, v.texCoord.y};
        bool finite = true;
        for (float x : all) finite = finite && std::isfinite(x);
        if (!finite) {
            if (notFinite++ == 0) firstNotFinite = i;
            // Skips the length test, so a vertex is counted under one heading at most.
            continue;
        }
        // A length of 1.0005 passes; 1.002 is reported, and so is a zero normal.
        if (std::fabs(glm::length(v.normal) - 1.0f) > unitTolerance) {
            if (notUnit++ == 0) firstNotUnit = i;
        }
    }
    if (notFinite) {
        snprintf(text, sizeof text, "%u vertices hold NaN or infinity (the first is vertex %u)", notFinite,
                 firstNotFinite);
        found.push_back(text);
    }
    if (notUnit) {
        snprintf(text, sizeof text, "%u vertices have normals that are not unit length (the first is vertex %u)",
                 notUnit, firstNotUnit);
        found.push_back(text);
    }
    return found;
}

bool writeMeshAtomically(Mesh& mesh, const std::string& path)
{
    // RMDL_Write signals success with 0, while writeAtomically's callback returns true for it.
    return writeAtomically(path, [&](const std::string& tmp) { return RMDL_Write(&mesh, tmp.c_str()) == 0; },
                           "rmdl");
}
