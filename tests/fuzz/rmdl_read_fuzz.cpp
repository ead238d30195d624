// libFuzzer target: RMDL_Read on whatever bytes a file may hold, through a
// real file as the game reads it. Besides the sanitizers' findings, it
// checks the reader's promises: a success is backed by enough bytes, and a
// failure leaves the mesh untouched.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "rmdl/rmdl.h"

static const char* scratchFile()
{
    static char path[] = "/tmp/skyhop-fuzz-XXXXXX";
    static bool made = false;
    if (!made) {
        const int fd = mkstemp(path);
        if (fd < 0) abort();
        close(fd);
        made = true;
    }
    return path;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = scratchFile();
    FILE* f = fopen(path, "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) abort();

    Vertex sentinel[1] = {};
    Mesh mesh{0xDEADBEEFu, sentinel};
    const int result = RMDL_Read(&mesh, path);
    if (result == 0) {
        if (size < rmdlHeaderSize + uint64_t(mesh.vertexCount) * sizeof(Vertex)) abort();
        // Touch every byte so a short buffer shows up under AddressSanitizer.
        volatile float sum = 0.0f;
        for (uint32_t i = 0; i < mesh.vertexCount; ++i) sum = sum + mesh.vertices[i].texCoord.y;
        RMDL_Free_Mesh(&mesh);
        if (mesh.vertexCount != 0 || mesh.vertices != nullptr) abort();
    } else {
        if (result != -1 || mesh.vertexCount != 0xDEADBEEFu || mesh.vertices != sentinel) abort();
    }
    return 0;
}
