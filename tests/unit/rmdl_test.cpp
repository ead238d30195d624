// The model format: round trips, the file layout, and every malformed file.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "rmdl/rmdl.h"
#include "test_support.h"

namespace {

// The value's bytes as they lie in this machine's memory, so the headers built here hold the count
// in host byte order.
std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// One vertex as its raw 32 bytes. Only the position depends on base: record(1) starts with x = 1,
// which a test below reads back.
std::string record(float base)
{
    Vertex v{{base, base + 1, base + 2}, {0, 0, 1}, {0.25f, 0.75f}};
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// A mesh that RMDL_Read must leave alone on failure.
Vertex untouchedStorage[1];
// The address of a static object, which no allocation can return: a mesh still holding it was
// given no new buffer.
Vertex* const untouched = untouchedStorage;
Mesh sentinel() { return Mesh{12345u, untouched}; }

class RmdlFiles : public ::testing::Test {
protected:
    ScratchDir dir;
    StdoutCapture out;
};

// NaN differs from itself and -0.0f equals 0.0f, so comparing floats could neither prove nor
// disprove a bit-exact copy; hence the memcmp. 1e-40f is subnormal and would be lost if anything
// flushed it to zero.
TEST_F(RmdlFiles, RoundTripIsBitIdenticalAndFileHasTheDocumentedLayout)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Vertex vertices[3] = {
        {{-0.0f, 1.5f, -2.25f}, {0, 1, 0}, {0, 1}},
        {{nan, std::numeric_limits<float>::infinity(), 1e-40f}, {1, 0, 0}, {-0.0f, nan}},
        {{3, 4, 5}, {0, 0, -1}, {0.5f, 0.5f}},
    };
    Mesh mesh{3, vertices};
    ASSERT_EQ(RMDL_Write(&mesh, dir.path("m.rmdl").c_str()), 0);

    const std::string bytes = dir.read("m.rmdl");
    // Four bytes of magic, four of count, then 32 for each vertex: 104 here.
    ASSERT_EQ(bytes.size(), 8u + 32u * 3u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x52\x4D\x44\x4C", 4));
    EXPECT_EQ(bytes.substr(4, 4), u32(3));

    Mesh back = sentinel();
    ASSERT_EQ(RMDL_Read(&back, dir.path("m.rmdl").c_str()), 0);
    ASSERT_EQ(back.vertexCount, 3u);
    EXPECT_EQ(memcmp(back.vertices, vertices, sizeof vertices), 0);
    RMDL_Free_Mesh(&back);
    // Freeing also resets the count, so the mesh no longer claims vertices it has lost.
    EXPECT_EQ(back.vertexCount, 0u);
}

TEST_F(RmdlFiles, ZeroVerticesAndTrailingBytesReadFine)
{
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t count;
    } cases[] = {
        {"no vertices", "RMDL" + u32(0), 0},
        {"extra bytes after the last vertex", "RMDL" + u32(1) + record(1) + "trailing junk", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("m.rmdl", c.bytes);
        Mesh mesh = sentinel();
        out.start();
        ASSERT_EQ(RMDL_Read(&mesh, dir.path("m.rmdl").c_str()), 0);
        EXPECT_EQ(out.finish(), "");
        EXPECT_EQ(mesh.vertexCount, c.count);
        // With a count of 0 there is no first vertex to look at.
        if (c.count == 1) {
            EXPECT_EQ(mesh.vertices[0].position.x, 1.0f);
        }
        RMDL_Free_Mesh(&mesh);
    }
}

// Two kinds of failure: a wrong or incomplete magic prints the message, while a good magic with
// too few bytes behind it returns -1 silently.
TEST_F(RmdlFiles, MalformedFilesFailWithTheMeshUntouched)
{
    const std::string invalid = "ERROR: RMDL file is invalid.\n";
    // The last vertex that ends early has 31 of its 32 bytes. In the wrapping case 0x08000000
    // vertices of 32 bytes make 2^32 bytes, which is 0 in 32-bit arithmetic, so a size worked out
    // that way would seem to fit the file.
    struct Case {
        const char* name;
        std::string bytes;
        std::string printed;
    } cases[] = {
        {"lower-case magic", "rmdl" + u32(0), invalid},
        {"one magic byte changed", "RMDX" + u32(0), invalid},
        {"empty file", "", invalid},
        {"shorter than the magic", "RM", invalid},
        {"ends inside the count", "RMDL\x01\x00", ""},
        {"ends before the count", "RMDL", ""},
        {"ends inside the last vertex", "RMDL" + u32(2) + record(1) + record(2).substr(0, 31), ""},
        {"count past the end", "RMDL" + u32(3) + record(1), ""},
        {"count near 2^32", "RMDL" + u32(0xFFFFFFFFu) + record(1), ""},
        {"count whose byte size wraps 32 bits", "RMDL" + u32(0x08000000u) + record(1), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("bad.rmdl", c.bytes);
        Mesh mesh = sentinel();
        out.start();
        EXPECT_EQ(RMDL_Read(&mesh, dir.path("bad.rmdl").c_str()), -1);
        EXPECT_EQ(out.finish(), c.printed);
        EXPECT_EQ(mesh.vertexCount, 12345u);
        EXPECT_EQ(mesh.vertices, untouched);
    }
}

TEST_F(RmdlFiles, TruncatedAtEveryLengthOfHeaderAndFirstVertexFails)
{
    const std::string whole = "RMDL" + u32(1) + record(7);
    // Lengths 0 to 39. The full 40 bytes are a valid file, so the loop stops short of them.
    for (size_t len = 0; len < whole.size(); ++len) {
        SCOPED_TRACE(len);
        dir.write("cut.rmdl", whole.substr(0, len));
        Mesh mesh = sentinel();
        out.start();
        EXPECT_EQ(RMDL_Read(&mesh, dir.path("cut.rmdl").c_str()), -1);
        // What was printed depends on whether the cut falls inside the magic, so it is dropped
        // here; the call is still needed to give stdout back.
        out.finish();
        EXPECT_EQ(mesh.vertices, untouched);
    }
}

TEST_F(RmdlFiles, FilesThatCannotBeReadFailQuietly)
{
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", dir.path("nope.rmdl")},
        {"a directory", dir.path("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh = sentinel();
        out.start();
        EXPECT_EQ(RMDL_Read(&mesh, c.path.c_str()), -1);
        EXPECT_EQ(out.finish(), "");
        EXPECT_EQ(mesh.vertices, untouched);
    }
}

// The old file is far longer than the 8 bytes written, so a write that did not truncate would
// leave x's behind the header.
TEST_F(RmdlFiles, WriteReplacesAnExistingFile)
{
    dir.write("m.rmdl", std::string(1000, 'x'));
    // With no vertices a null pointer is accepted.
    Mesh empty{0, nullptr};
    ASSERT_EQ(RMDL_Write(&empty, dir.path("m.rmdl").c_str()), 0);
    EXPECT_EQ(dir.read("m.rmdl"), "RMDL" + u32(0));
}

TEST_F(RmdlFiles, WriteFailuresReturnMinusOne)
{
    Vertex v{};
    Mesh mesh{1, &v};
    const std::string unopenable = dir.path("no/such/folder/m.rmdl");
    out.start();
    EXPECT_EQ(RMDL_Write(&mesh, unopenable.c_str()), -1);
    EXPECT_EQ(out.finish(), "ERROR: RMDL file could not be opened for writing with path: " + unopenable + "\n");

    // A full disk: the bytes cannot be stored, which must not pass for success.
    out.start();
    // On Linux this device opens for writing but refuses the data with "no space left". The 40
    // bytes can sit in a stream's buffer until it is flushed or closed, so an error that shows
    // only then has to be reported too.
    EXPECT_EQ(RMDL_Write(&mesh, "/dev/full"), -1);
    EXPECT_EQ(out.finish(), "");
}

}  // namespace
