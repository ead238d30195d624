// rmdl - looks into and converts the game's RMDL model files.
//
//   rmdl info FILE              counts, bounds, the game's extents line, problems
//   rmdl check FILE             exit 0: the game accepts it and nothing is wrong;
//                               1: the game refuses it; 3: accepted, but flawed
//   rmdl import IN.obj OUT.rmdl Wavefront OBJ to RMDL
//   rmdl export IN.rmdl OUT.obj RMDL to Wavefront OBJ
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <glm/common.hpp>

#include "game/extents.h"
#include "rmdltool.h"

namespace {

constexpr int exitAccepted = 0;
constexpr int exitRefused = 1;
constexpr int exitUsage = 2;
constexpr int exitFlawed = 3;

int usage()
{
    fprintf(stderr,
            "usage: rmdl info FILE\n"
            "       rmdl check FILE\n"
            "       rmdl import IN.obj OUT.rmdl\n"
            "       rmdl export IN.rmdl OUT.obj\n");
    return exitUsage;
}

int info(const std::string& path)
{
    Mesh mesh{0, nullptr};
    const std::string why = readModel(path, &mesh);
    if (!why.empty()) {
        printf("%s: the game refuses it: %s\n", path.c_str(), why.c_str());
        return exitRefused;
    }
    glm::vec3 lo(FLT_MAX), hi(-FLT_MAX);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        lo = glm::min(lo, mesh.vertices[i].position);
        hi = glm::max(hi, mesh.vertices[i].position);
    }
    printf("%s\n", path.c_str());
    printf("  vertices:  %u\n  triangles: %u\n", mesh.vertexCount, mesh.vertexCount / 3);
    if (mesh.vertexCount > 0) {
        printf("  bounds:    x %g .. %g, y %g .. %g, z %g .. %g\n", lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
    }
    const ExtentsLine e = aircraftExtents(mesh);
    printf("  extents line (as the aircraft): ");
    printf(extentsLineFormat, e.halfMaxY, e.halfMinY, e.halfMinX, e.halfMaxX);
    const std::vector<std::string> found = problems(mesh);
    for (const std::string& p : found) printf("  problem:   %s\n", p.c_str());
    if (found.empty()) printf("  problems:  none\n");
    RMDL_Free_Mesh(&mesh);
    return found.empty() ? exitAccepted : exitFlawed;
}

int check(const std::string& path)
{
    Mesh mesh{0, nullptr};
    const std::string why = readModel(path, &mesh);
    if (!why.empty()) {
        printf("%s: refused: %s\n", path.c_str(), why.c_str());
        return exitRefused;
    }
    const std::vector<std::string> found = problems(mesh);
    RMDL_Free_Mesh(&mesh);
    if (found.empty()) {
        printf("%s: ok\n", path.c_str());
        return exitAccepted;
    }
    for (const std::string& p : found) printf("%s: %s\n", path.c_str(), p.c_str());
    return exitFlawed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "info" && argc == 3) return info(argv[2]);
    if (command == "check" && argc == 3) return check(argv[2]);
    if (command == "import" && argc == 4) return importObj(argv[2], argv[3]) ? exitAccepted : exitRefused;
    if (command == "export" && argc == 4) return exportObj(argv[2], argv[3]) ? exitAccepted : exitRefused;
    return usage();
}
