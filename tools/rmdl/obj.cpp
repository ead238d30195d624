// obj.cpp - Wavefront OBJ import (through Debian's tinyobjloader) and export.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <glm/geometric.hpp>
#include <tiny_obj_loader.h>

#include "atomic_write.h"
#include "rmdltool.h"

namespace {

// Much tighter than the tolerance in problems(): it only spares normals that are already unit
// length to within float rounding, because dividing those again could alter their last bits.
constexpr float unitExact = 1e-6f;

// Index 2 reads elements 6, 7 and 8. There is no bounds check, so callers pass the index through
// inRange first.
glm::vec3 at3(const std::vector<tinyobj::real_t>& values, int index)
{
    return glm::vec3(values[3 * index], values[3 * index + 1], values[3 * index + 2]);
}

// Counts whole groups: 9 floats taken 3 at a time allow indices 0 to 2. The loader's -1 for an
// absent index is rejected too.
bool inRange(int index, size_t values, size_t per)
{
    return index >= 0 && static_cast<size_t>(index) < values / per;
}

}  // namespace

namespace {

// One corner of a face: its position, texture coordinate and (when the OBJ
// gives a usable one) its normal, scaled to unit length. False after saying
// why, for an index that points nowhere; haveNormal false when the corner
// brings none.
bool readCorner(const std::string& objPath, const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape,
                const tinyobj::index_t& idx, Vertex* corner, bool* haveNormal)
{
    // The loader's indices start at 0 and those in OBJ text at 1, hence the + 1 in the messages.
    if (!inRange(idx.vertex_index, attrib.vertices.size(), 3)) {
        fprintf(stderr, "rmdl: cannot import %s: a face in '%s' refers to vertex %d of %zu\n", objPath.c_str(),
                shape.name.c_str(), idx.vertex_index + 1, attrib.vertices.size() / 3);
        return false;
    }
    corner->position = at3(attrib.vertices, idx.vertex_index);
    corner->texCoord = glm::vec2(0.0f);
    // A negative index means the corner names no texture coordinate, which is allowed and leaves
    // it at (0, 0).
    if (idx.texcoord_index >= 0) {
        if (!inRange(idx.texcoord_index, attrib.texcoords.size(), 2)) {
            fprintf(stderr, "rmdl: cannot import %s: a face refers to texture coordinate %d of %zu\n",
                    objPath.c_str(), idx.texcoord_index + 1, attrib.texcoords.size() / 2);
            return false;
        }
        corner->texCoord = glm::vec2(attrib.texcoords[2 * idx.texcoord_index],
                                     attrib.texcoords[2 * idx.texcoord_index + 1]);
    }
    *haveNormal = false;
    // Unlike the other two, an out-of-range normal index does not stop the import: the corner
    // counts as having no normal, and appendShape computes one. A zero-length normal ends the same
    // way.
    if (idx.normal_index >= 0 && inRange(idx.normal_index, attrib.normals.size(), 3)) {
        glm::vec3 n3 = at3(attrib.normals, idx.normal_index);
        const float len = glm::length(n3);
        // Kept as given when already unit length; scaled to unit otherwise.
        if (len > 0.0f && std::fabs(len - 1.0f) > unitExact) n3 /= len;
        corner->normal = n3;
        *haveNormal = len > 0.0f;
    }
    return true;
}

// Every face of the shape as three vertices; false after saying why.
bool appendShape(const std::string& objPath, const tinyobj::attrib_t& attrib, const tinyobj::shape_t& shape,
                 std::vector<Vertex>* vertices)
{
    // The loader keeps the corners of all faces in one flat index list; offset is where the
    // current face begins.
    size_t offset = 0;
    for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
        const size_t n = shape.mesh.num_face_vertices[f];
        // Loading asks for triangulation, so this catches faces that were left with another corner
        // count. Going on would read past a shorter face or put offset out of step for the faces
        // after it.
        if (n != 3) {
            fprintf(stderr, "rmdl: cannot import %s: a face with %zu corners could not be triangulated\n",
                    objPath.c_str(), n);
            return false;
        }
        Vertex corner[3];
        bool haveNormals = true;
        for (size_t k = 0; k < 3; ++k) {
            bool haveNormal = false;
            if (!readCorner(objPath, attrib, shape, shape.mesh.indices[offset + k], &corner[k], &haveNormal)) {
                return false;
            }
            // One corner without a normal is enough to make the whole face flat, replacing the
            // normals its other corners brought.
            haveNormals = haveNormals && haveNormal;
        }
        if (!haveNormals) {  // flat: the face's own normal, from its winding
            // Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1); listed in the opposite order they
            // give (0,0,-1).
            glm::vec3 n3 = glm::cross(corner[1].position - corner[0].position, corner[2].position - corner[0].position);
            const float len = glm::length(n3);
            // A face with no area has a zero cross product, and dividing by its length would store
            // NaN. It gets the z axis instead.
            n3 = len > 0.0f ? n3 / len : glm::vec3(0.0f, 0.0f, 1.0f);
            for (Vertex& v : corner) v.normal = n3;
        }
        // Corners are copied per face, not shared, because the mesh has no index list: a quad
        // split in two becomes six vertices.
        vertices->insert(vertices->end(), corner, corner + 3);
        offset += 3;
    }
    return true;
}

}  // namespace

// Gathers the triangles of all shapes into one vertex list and writes it last, so a bad face in
// any shape ends the import before the output is touched.
bool importObj(const std::string& objPath, const std::string& rmdlPath)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(objPath, ec)) {
        fprintf(stderr, "rmdl: cannot import %s: not a readable file\n", objPath.c_str());
        return false;
    }
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    const std::string baseDir = std::filesystem::path(objPath).parent_path().string() + "/";
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, objPath.c_str(), baseDir.c_str(), true)) {
        fprintf(stderr, "rmdl: cannot import %s: %s\n", objPath.c_str(), err.empty() ? "unreadable OBJ" : err.c_str());
        return false;
    }
    std::vector<Vertex> vertices;
    for (const tinyobj::shape_t& shape : shapes) {
        if (!appendShape(objPath, attrib, shape, &vertices)) return false;
    }
    if (vertices.empty()) {
        fprintf(stderr, "rmdl: cannot import %s: it has no faces\n", objPath.c_str());
        return false;
    }
    // The mesh only borrows the vector's storage. The vector has to outlive the write, and
    // RMDL_Free_Mesh must not be called on this mesh.
    Mesh mesh{static_cast<uint32_t>(vertices.size()), vertices.data()};
    return writeMeshAtomically(mesh, rmdlPath);
}

bool exportObj(const std::string& rmdlPath, const std::string& objPath)
{
    Mesh mesh{0, nullptr};
    const std::string why = readModel(rmdlPath, &mesh);
    if (!why.empty()) {
        fprintf(stderr, "rmdl: cannot export %s: %s\n", rmdlPath.c_str(), why.c_str());
        return false;
    }
    // Rounds down to whole triangles: 7 vertices give 6, and the seventh is left out.
    const uint32_t drawn = mesh.vertexCount - mesh.vertexCount % 3;
    if (drawn != mesh.vertexCount) {
        fprintf(stderr, "rmdl: note: the last %u vertices form no triangle and are left out\n",
                mesh.vertexCount - drawn);
    }

    const bool written = writeAtomically(
        objPath,
        [&](const std::string& tmp) {
            FILE* f = fopen(tmp.c_str(), "w");
            if (!f) return false;
            // %.9g writes every float so that it reads back as the same float.
            bool ok = fprintf(f, "# exported by rmdl from %s\n",
                              std::filesystem::path(rmdlPath).filename().c_str()) > 0;
            // A failed print clears ok, which ends both loops early.
            for (uint32_t i = 0; ok && i < drawn; ++i) {
                const Vertex& v = mesh.vertices[i];
                ok = fprintf(f, "v %.9g %.9g %.9g\nvt %.9g %.9g\nvn %.9g %.9g %.9g\n", v.position.x, v.position.y,
                             v.position.z, v.texCoord.x, v.texCoord.y, v.normal.x, v.normal.y, v.normal.z) > 0;
            }
            // Each vertex wrote one v, one vt and one vn line, so a single number serves for all
            // three. OBJ counts from 1: with 6 vertices, i takes the values 1 and 4.
            for (uint32_t i = 1; ok && i + 2 <= drawn; i += 3) {
                ok = fprintf(f, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", i, i, i, i + 1, i + 1, i + 1, i + 2, i + 2,
                             i + 2) > 0;
            }
            // fclose comes first so that the file is closed even after a failed print. Its result
            // matters as well, since buffered text may only reach the disk here and a full disk
            // can show up this late.
            return fclose(f) == 0 && ok;
        },
        "rmdl");
    // Freed only now because the callback reads the vertices through a reference; this point is
    // reached whether or not the write succeeded.
    RMDL_Free_Mesh(&mesh);
    return written;
}
