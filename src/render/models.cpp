// models.cpp - read, upload, free: one model at a time.
#include "render/models.h"

#include <cstdio>

namespace {

bool loadModel(const char* path, GpuMesh* out, void (*read)(const Mesh&))
{
    Mesh mesh;
    if (RMDL_Read(&mesh, path) != 0) {
        printf("%s", modelReadFailMessage);
        return false;
    }
    // This has to come before uploadMesh, which frees the vertices; the callback must not keep
    // pointers into them.
    if (read) read(mesh);
    *out = uploadMesh(&mesh);
    return true;
}

}  // namespace

bool loadModels(Models* models, void (*aircraftRead)(const Mesh& mesh))
{
    // && stops at the first failure: if the text model fails, planeMesh is filled but textMesh and
    // towerMesh stay unwritten.
    return loadModel(planeModelPath, &models->planeMesh, aircraftRead) &&
           loadModel(textModelPath, &models->textMesh, nullptr) &&
           loadModel(towerModelPath, &models->towerMesh, nullptr);
}
