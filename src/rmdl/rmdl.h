// rmdl.h - the RMDL model format: reading, writing and freeing a Mesh.
//
// On failure RMDL_Read returns -1 and leaves the Mesh untouched with nothing
// allocated; it prints "ERROR: RMDL file is invalid." for a wrong magic and
// nothing for a file that cannot be opened or ends early. RMDL_Write returns
// -1 when the file cannot be opened (with a message) or written completely.
// A Mesh read owns its vertices until RMDL_Free_Mesh. Used by the game at
// start-up (one read per model) and by the tools.
//
// An RMDL file is "RMDL", a little-endian u32 vertex count N, then N 32-byte
// vertex records (position, normal, texture coordinate as float32) that are
// also the in-memory Vertex, so a file is read and uploaded without
// conversion. Three vertices make a triangle.
#pragma once

#include <cstddef>
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "RMDL files are little-endian and are read as raw memory: big-endian hosts are not supported"
#endif

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 texCoord;
};

// The vertex record of the file is this struct byte for byte.
static_assert(sizeof(Vertex) == 32, "Vertex must be a 32-byte record");
static_assert(offsetof(Vertex, position) == 0, "position at byte 0");
static_assert(offsetof(Vertex, normal) == 12, "normal at byte 12");
static_assert(offsetof(Vertex, texCoord) == 24, "texCoord at byte 24");

struct Mesh {
    uint32_t vertexCount;
    Vertex* vertices;  // heap array owned by the mesh after a successful read
};

constexpr uint32_t rmdlHeaderSize = 8;

// Fills *mesh from the file at path. 0 on success, -1 on failure.
int RMDL_Read(Mesh* mesh, const char* path);

// Stores *mesh (unchanged) at path, replacing any file there. 0 on success.
int RMDL_Write(Mesh* mesh, const char* path);

// Releases the vertices and sets the count to 0.
void RMDL_Free_Mesh(Mesh* mesh);
