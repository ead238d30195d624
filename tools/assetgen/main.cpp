// skyhop-assetgen - writes every asset the game loads except the shader
// sources: the three models, the tower picture and the three sounds.
//
//   skyhop-assetgen [ASSETS_DIR]     (default: ./assets)
#include <cstdio>
#include <string>

#include "assetgen.h"

int main(int argc, char** argv)
{
    if (argc > 2) {
        fprintf(stderr, "usage: skyhop-assetgen [ASSETS_DIR]\n");
        return 2;
    }
    const std::string dir = argc == 2 ? argv[1] : "./assets";
    if (!writeModels(dir) || !writeTexture(dir) || !writeSounds(dir)) return 1;
    printf("assets written to %s\n", dir.c_str());
    return 0;
}
