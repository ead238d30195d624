// The modders' `rmdl` command, run as a program: checks, conversions and
// clear refusals that never leave a half-written file behind.
#include <sys/wait.h>

#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "rmdl/rmdl.h"
#include "test_support.h"

namespace {

// Ends in a slash, so a model's name is appended directly.
const std::string shipped = std::string(SKYHOP_SOURCE_DIR) + "/assets/models/";

// The status is the program's exit code, or -1 when the command did not exit normally, which
// matches no status expected below.
struct ToolRun {
    int status;
    std::string out;  // standard output and standard error together
};

class RmdlTool : public ::testing::Test {
protected:
    ScratchDir dir;

    // Goes through the shell, which splits args at spaces, so paths in it must contain none. The
    // redirection to out.txt has to come before 2>&1, or standard error would miss the file. Each
    // run overwrites the last one's output.
    ToolRun rmdl(const std::string& args)
    {
        const std::string command = std::string(SKYHOP_RMDL) + " " + args + " > " + dir.path("out.txt") + " 2>&1";
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not an exit code, and WEXITSTATUS means something
        // only once WIFEXITED holds.
        return ToolRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, dir.read("out.txt")};
    }

    static std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

    static std::string vertex(glm::vec3 p, glm::vec3 n)
    {
        Vertex v{p, n, {0, 0}};
        return std::string(reinterpret_cast<const char*>(&v), sizeof v);
    }

    // 96 bytes, wound counter-clockwise seen from +z, so the default normal agrees with the
    // winding. Passing another normal changes nothing else, which lets a case be flawed in that
    // alone.
    static std::string triangle(glm::vec3 n = {0, 0, 1})
    {
        return vertex({0, 0, 0}, n) + vertex({1, 0, 0}, n) + vertex({0, 1, 0}, n);
    }
};

TEST_F(RmdlTool, ShippedModelsPass)
{
    for (const char* m : {"plane.rmdl", "text.rmdl", "tower-antennaless.rmdl"}) {
        const ToolRun r = rmdl("check " + shipped + m);
        EXPECT_EQ(r.status, 0) << r.out;
        // An exact match on both streams, so a stray warning fails it too.
        EXPECT_EQ(r.out, shipped + m + ": ok\n");
    }
    const ToolRun info = rmdl("info " + shipped + "plane.rmdl");
    EXPECT_EQ(info.status, 0);
    // The same 5.506666 and -1 from which guide_test.cpp works out the aircraft's middle; a change
    // to the model shows here first.
    EXPECT_NE(info.out.find("extents line (as the aircraft): 5.506666 -1.000000 -8.239090 7.000000\n"),
              std::string::npos)
        << info.out;
}

// The exit status carries the verdict: 0 for sound, 1 for a file that cannot be read as a model, 3
// for one that can be read but has flawed contents, 2 for an unknown command.
TEST_F(RmdlTool, CheckTellsRefusedFromFlawed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Six announced vertices need 8 + 6 * 32 = 200 bytes, but one triangle gives 8 + 96 = 104. The
    // NaN case swaps the triangle's first vertex for a bad one: substr(32) drops the original, so
    // the count of 3 still fits.
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        const char* says;
    } cases[] = {
        {"wrong magic", "rmdl" + u32(3) + triangle(), 1, "does not start with \"RMDL\""},
        {"empty", "", 1, "does not start with \"RMDL\""},
        {"ends inside the count", "RMDL\x03", 1, "ends inside its vertex count"},
        {"count past the end", "RMDL" + u32(6) + triangle(), 1, "announces 6 vertices (200 bytes) but is only 104"},
        {"count near 2^32", "RMDL" + u32(0xFFFFFFFFu) + triangle(), 1, "announces 4294967295 vertices"},
        {"not whole triangles", "RMDL" + u32(4) + triangle() + vertex({0, 0, 0}, {0, 0, 1}), 3,
         "not a whole number of triangles"},
        {"NaN", "RMDL" + u32(3) + vertex({nan, 0, 0}, {0, 0, 1}) + triangle().substr(32), 3, "NaN or infinity"},
        {"normal not unit length", "RMDL" + u32(3) + triangle({0, 0, 2}), 3, "not unit length"},
        {"sound", "RMDL" + u32(3) + triangle(), 0, ": ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("m.rmdl", c.bytes);
        const ToolRun r = rmdl("check " + dir.path("m.rmdl"));
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    const ToolRun missing = rmdl("check " + dir.path("none.rmdl"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("cannot be opened: No such file or directory"), std::string::npos) << missing.out;
    const ToolRun folder = rmdl("check " + dir.path(""));
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.out.find("it is a directory"), std::string::npos) << folder.out;
    EXPECT_EQ(rmdl("frobnicate").status, 2);
}

// The four-cornered face becomes two triangles, hence six vertices. It names no normals, so they
// must come from the winding.
TEST_F(RmdlTool, ImportTriangulatesKeepsTexCoordsAndComputesMissingNormals)
{
    dir.write("quad.obj",
              "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\n"
              "vt 0 0\nvt 1 0\nvt 1 0.5\nvt 0 0.5\n"
              "f 1/1 2/2 3/3 4/4\n");
    const ToolRun r = rmdl("import " + dir.path("quad.obj") + " " + dir.path("quad.rmdl"));
    ASSERT_EQ(r.status, 0) << r.out;
    Mesh mesh{0, nullptr};
    ASSERT_EQ(RMDL_Read(&mesh, dir.path("quad.rmdl").c_str()), 0);
    ASSERT_EQ(mesh.vertexCount, 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(mesh.vertices[i].normal, glm::vec3(0, 0, 1));  // counter-clockwise seen from +z
        // Both texture coordinates are half the position at each corner, for example (2, 1) with
        // (1, 0.5). The check therefore holds whichever diagonal splits the quad and in whatever
        // order the vertices come.
        EXPECT_FLOAT_EQ(mesh.vertices[i].texCoord.x, mesh.vertices[i].position.x / 2.0f);
        EXPECT_FLOAT_EQ(mesh.vertices[i].texCoord.y, mesh.vertices[i].position.y / 2.0f);
    }
    RMDL_Free_Mesh(&mesh);
}

// Identical bytes need more than equal shapes: the OBJ text must carry enough digits to restore
// each float, and vertex order, normals and texture coordinates must survive both ways.
TEST_F(RmdlTool, ImportExportImportRoundTripsTheGeometryExactly)
{
    for (const char* m : {"plane.rmdl", "text.rmdl", "tower-antennaless.rmdl"}) {
        SCOPED_TRACE(m);
        ASSERT_EQ(rmdl("export " + shipped + m + " " + dir.path("a.obj")).status, 0);
        ASSERT_EQ(rmdl("import " + dir.path("a.obj") + " " + dir.path("b.rmdl")).status, 0);
        // A plain true or false, so a mismatch does not print two binary files.
        EXPECT_TRUE(dir.read("b.rmdl") == ScratchDir::readFile(shipped + m));
    }
}

TEST_F(RmdlTool, BadInputsAreRefusedAndLeaveNoOutput)
{
    // The PNG-like input is given its length because it contains zero bytes, at which a plain C
    // string would end. The truncated model announces three vertices but has only 50 of their 96
    // bytes.
    struct Case {
        const char* name;
        const char* command;
        std::string input;
        const char* says;
    } cases[] = {
        {"face past the vertices", "import", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", "refers to vertex"},
        {"no faces", "import", "v 0 0 0\nv 1 0 0\n", "it has no faces"},
        {"not an OBJ at all", "import", std::string("\x89PNG\r\n\x1a\n\0\0garbage", 18), "cannot import"},
        {"texture coordinate past the end", "import", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/5 3/1\n",
         "texture coordinate"},
        {"truncated model", "export", "RMDL" + u32(3) + triangle().substr(0, 50), "cannot export"},
        {"wrong magic", "export", "OBJ!" + u32(3) + triangle(), "does not start with"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("in", c.input);
        // The output exists beforehand, so a tool that opened it before checking the input would
        // be caught having emptied it.
        dir.write("out", "previous contents");
        const ToolRun r = rmdl(std::string(c.command) + " " + dir.path("in") + " " + dir.path("out"));
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(dir.read("out"), "previous contents");  // untouched, not half-written
        // A temporary file left behind with anything in it fails here.
        EXPECT_EQ(dir.read("out.tmp"), "");
    }
    const ToolRun missing = rmdl("import " + dir.path("nope.obj") + " " + dir.path("x.rmdl"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("not a readable file"), std::string::npos);
}

}  // namespace
