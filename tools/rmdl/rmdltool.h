// rmdltool.h - the parts of the `rmdl` command for modders: looking into a
// model file, and converting between RMDL and Wavefront OBJ.
//
// Every function prints its findings or its error (prefixed "rmdl: ") and
// reports through its result; outputs are written to a temporary file and
// renamed into place, so a failure never leaves a half-written file.
// Called by tools/rmdl/main.cpp only.
#pragma once

#include <string>
#include <vector>

#include "rmdl/rmdl.h"

// Reads the model as the game does. "" when RMDL_Read accepts it, with *mesh
// filled (the caller frees it); otherwise why the game would refuse it.
std::string readModel(const std::string& path, Mesh* mesh);

// What is wrong with a model the game accepts (it would still draw it).
std::vector<std::string> problems(const Mesh& mesh);

// Writes mesh to path through a temporary file; false after a message.
bool writeMeshAtomically(Mesh& mesh, const std::string& path);

// OBJ in (triangulated; normals kept or computed flat; texture coordinates
// kept) and out. false after a message.
bool importObj(const std::string& objPath, const std::string& rmdlPath);
bool exportObj(const std::string& rmdlPath, const std::string& objPath);
