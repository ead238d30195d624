// assetgen.h - the asset generator's parts: models, the tower picture and
// the sounds, each written under an output folder that mirrors assets/.
//
// Every generator is deterministic (no clocks, no system random numbers), so
// a run reproduces the committed files byte for byte. Each returns false
// after printing what failed. Called by tools/assetgen/main.cpp only.
#pragma once

#include <string>

bool writeModels(const std::string& assetsDir);
bool writeTexture(const std::string& assetsDir);
bool writeSounds(const std::string& assetsDir);

// Writes bytes to path through a temporary file renamed into place, so a
// failed run never leaves a half-written asset.
bool writeFileAtomically(const std::string& path, const void* data, size_t size);
