// rmdl.cpp - RMDL reader and writer.
#include "rmdl/rmdl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static const char magic[4] = {'R', 'M', 'D', 'L'};

// The file's size, or -1 when it cannot be told (not a seekable file).
static int64_t fileSize(FILE* file)
{
#if defined(_WIN32)
    if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
    int64_t size = _ftelli64(file);
    if (_fseeki64(file, 0, SEEK_SET) != 0) return -1;
#else
    if (fseeko(file, 0, SEEK_END) != 0) return -1;
    int64_t size = ftello(file);
    if (fseeko(file, 0, SEEK_SET) != 0) return -1;
#endif
    return size;
}

int RMDL_Read(Mesh* mesh, const char* path)
{
    FILE* file = fopen(path, "rb");
    if (!file) return -1;

    char header[4];
    size_t got = fread(header, 1, sizeof header, file);
    if (got < sizeof header && ferror(file)) {  // e.g. a directory
        fclose(file);
        return -1;
    }
    if (got < sizeof header || memcmp(header, magic, sizeof magic) != 0) {
        printf("ERROR: RMDL file is invalid.\n");
        fclose(file);
        return -1;
    }

    uint32_t count = 0;
    if (fread(&count, sizeof count, 1, file) != 1) {
        fclose(file);
        return -1;
    }

    // Refuse a count the file cannot hold before allocating for it; the
    // division keeps the comparison free of overflow.
    int64_t size = fileSize(file);
    if (size < static_cast<int64_t>(rmdlHeaderSize) ||
        static_cast<uint64_t>(size - rmdlHeaderSize) / sizeof(Vertex) < count ||
        fseek(file, rmdlHeaderSize, SEEK_SET) != 0) {
        fclose(file);
        return -1;
    }

    Vertex* vertices = nullptr;
    if (count > 0) {
        vertices = static_cast<Vertex*>(malloc(static_cast<size_t>(count) * sizeof(Vertex)));
        if (!vertices) {
            fclose(file);
            return -1;
        }
        // The records are the memory layout: one bulk read.
        if (fread(vertices, sizeof(Vertex), count, file) != count) {
            free(vertices);
            fclose(file);
            return -1;
        }
    }
    fclose(file);

    mesh->vertexCount = count;
    mesh->vertices = vertices;
    return 0;
}

int RMDL_Write(Mesh* mesh, const char* path)
{
    FILE* file = fopen(path, "wb");
    if (!file) {
        printf("ERROR: RMDL file could not be opened for writing with path: %s\n", path);
        return -1;
    }
    bool ok = fwrite(magic, sizeof magic, 1, file) == 1 &&
              fwrite(&mesh->vertexCount, sizeof mesh->vertexCount, 1, file) == 1;
    if (ok && mesh->vertexCount > 0) {
        ok = fwrite(mesh->vertices, sizeof(Vertex), mesh->vertexCount, file) == mesh->vertexCount;
    }
    // A full disk often shows only when the buffer is flushed at close.
    if (fclose(file) != 0) ok = false;
    return ok ? 0 : -1;
}

void RMDL_Free_Mesh(Mesh* mesh)
{
    free(mesh->vertices);
    mesh->vertices = nullptr;
    mesh->vertexCount = 0;
}
