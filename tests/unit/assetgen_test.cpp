// The asset generator reproduces the committed assets, and the models fit
// the numbers the game depends on.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "game/extents.h"
#include "rmdl/rmdl.h"
#include "test_support.h"

namespace {

// Ends in a slash, so the tests append relative names to it directly.
const std::string committed = std::string(SKYHOP_SOURCE_DIR) + "/assets/";

// A file that cannot be opened gives an empty string, just as an empty file does, so callers must
// rule out emptiness before a comparison means anything.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The generator runs once, before the first test, and its output folder lasts until the last one
// ends. The members are static because gtest makes a new fixture object for each test. Only the
// byte comparison looks at the generated files; the model tests read the committed ones.
class Assets : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch = new ScratchDir;
        // Only standard output is discarded; what the generator writes to standard error still
        // reaches the test log.
        const std::string command = std::string(SKYHOP_ASSETGEN) + " " + scratch->path("assets") + " > /dev/null";
        status = std::system(command.c_str());
    }
    static void TearDownTestSuite() { delete scratch; }

    // A failed read is recorded but does not stop the test: RMDL_Read leaves the mesh at zero
    // vertices and a null pointer, which the callers' loops and RMDL_Free_Mesh accept. The caller
    // frees the mesh.
    static Mesh read(const std::string& relative)
    {
        Mesh mesh{0, nullptr};
        EXPECT_EQ(RMDL_Read(&mesh, (committed + relative).c_str()), 0) << relative;
        return mesh;
    }

    static ScratchDir* scratch;
    static int status;
};
ScratchDir* Assets::scratch = nullptr;
int Assets::status = -1;

TEST_F(Assets, RegeneratingGivesIdenticalBytes)
{
    ASSERT_EQ(status, 0);
    const char* files[] = {"models/plane.rmdl", "models/text.rmdl", "models/tower-antennaless.rmdl",
                           "textures/tower.png", "sounds/jump.wav", "sounds/explosion.wav",
                           "sounds/near-miss.wav"};
    for (const char* f : files) {
        SCOPED_TRACE(f);
        const std::string made = slurp(scratch->path("assets/") + f);
        if (made.empty() && std::string(f) == "sounds/near-miss.wav" && access("/usr/bin/espeak-ng", X_OK) != 0) {
            continue;  // the voice is spoken by espeak-ng; without it the committed clip stays
        }
        // Without this stop, a file absent from both places would pass as two equal empty strings.
        ASSERT_FALSE(made.empty());
        // Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
        EXPECT_TRUE(made == slurp(committed + f)) << "regenerate with: skyhop-assetgen assets";
    }
}

TEST_F(Assets, AircraftPrintsTheExtentsOfItsCollisionBox)
{
    Mesh mesh = read("models/plane.rmdl");
    const ExtentsLine e = aircraftExtents(mesh);
    char line[128];
    snprintf(line, sizeof line, extentsLineFormat, e.halfMaxY, e.halfMinY, e.halfMinX, e.halfMaxX);
    // The x values are in model space: the half turn in planeModelMatrix mirrors them, so
    // -8.239090 here is the plane box's right side at 8.23909, and 7 its left side at -7.
    EXPECT_STREQ(line, "5.506666 -1.000000 -8.239090 7.000000\n");
    RMDL_Free_Mesh(&mesh);
}

TEST_F(Assets, TowerFitsItsHitBoxAtFiveTimesScale)
{
    Mesh mesh = read("models/tower-antennaless.rmdl");
    float maxX = 0, maxY = 0;
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        // Absolute values fold both sides together, giving the half extents of a box centred on
        // the model's origin.
        maxX = std::fmax(maxX, std::fabs(mesh.vertices[i].position.x));
        maxY = std::fmax(maxY, std::fabs(mesh.vertices[i].position.y));
    }
    EXPECT_FLOAT_EQ(maxX * 5.0f, 4.50279f);
    EXPECT_FLOAT_EQ(maxY * 5.0f, 26.59452f);
    RMDL_Free_Mesh(&mesh);
}

// Closed solids: every triangle faces away from the model's inside, which for
// these shapes means its normal agrees with its winding and points outwards.
TEST_F(Assets, ModelsAreTrianglesWithUnitNormalsWoundCounterClockwise)
{
    const char* models[] = {"models/plane.rmdl", "models/text.rmdl", "models/tower-antennaless.rmdl"};
    for (const char* m : models) {
        SCOPED_TRACE(m);
        Mesh mesh = read(m);
        // A failed read or an empty model would otherwise skip the loop and pass.
        ASSERT_GT(mesh.vertexCount, 0u);
        EXPECT_EQ(mesh.vertexCount % 3, 0u);
        // The bound i + 2 keeps an incomplete last triangle from being read past the end, since
        // the check above does not stop the test.
        for (uint32_t i = 0; i + 2 < mesh.vertexCount; i += 3) {
            const Vertex* v = &mesh.vertices[i];
            // Corners (0,0), (1,0), (0,1) give +z. A triangle without area gives a zero vector,
            // which the strict comparison below also rejects.
            const glm::vec3 winding = glm::cross(v[1].position - v[0].position, v[2].position - v[0].position);
            for (int j = 0; j < 3; ++j) {
                ASSERT_NEAR(glm::length(v[j].normal), 1.0f, 1e-5f) << "vertex " << i + j;
                // Counter-clockwise seen from where the normal points.
                ASSERT_GT(glm::dot(winding, v[j].normal), 0.0f) << "triangle " << i / 3;
            }
        }
        RMDL_Free_Mesh(&mesh);
    }
}

TEST_F(Assets, TowerFacesPointOutAndTextFacesTheScreen)
{
    Mesh tower = read("models/tower-antennaless.rmdl");
    for (uint32_t i = 0; i + 2 < tower.vertexCount; i += 3) {
        const Vertex* v = &tower.vertices[i];
        // Taken from the model's origin, which lies inside the tower, the centroid itself serves
        // as the outward direction.
        const glm::vec3 centroid = (v[0].position + v[1].position + v[2].position) / 3.0f;
        ASSERT_GT(glm::dot(v[0].normal, centroid), 0.0f) << "tower triangle " << i / 3;
    }
    RMDL_Free_Mesh(&tower);

    // The overlay draws x / aspect and y: counter-clockwise on screen.
    Mesh text = read("models/text.rmdl");
    for (uint32_t i = 0; i + 2 < text.vertexCount; i += 3) {
        const Vertex* v = &text.vertices[i];
        const glm::vec3 winding = glm::cross(v[1].position - v[0].position, v[2].position - v[0].position);
        // Dividing x by a positive aspect ratio cannot change this sign, so checking the undivided
        // positions is enough.
        ASSERT_GT(winding.z, 0.0f) << "text triangle " << i / 3;
        // Inside the clip volume, in front of the cleared depth.
        for (int j = 0; j < 3; ++j) {
            // At 1280 by 720 the ratio is about 1.778, so x may reach almost 1.778 either way.
            ASSERT_LT(std::fabs(v[j].position.x / (1280.0f / 720.0f)), 1.0f);
            ASSERT_LT(std::fabs(v[j].position.y), 1.0f);
            ASSERT_LT(std::fabs(v[j].position.z), 1.0f);
        }
    }
    RMDL_Free_Mesh(&text);
}

}  // namespace
