// Reading shader sources: whole files, NUL-terminated, with exact messages.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "render/shader.h"
#include "test_support.h"

namespace {

// An empty file must give an empty string, since null is the answer for a file that cannot be
// opened.
TEST(ReadTxtFile, ReadsWholeFilesAndReportsWhatItCannotOpen)
{
    ScratchDir dir;
    StdoutCapture out;
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"a source", "#version 330 core\nvoid main() {}\n"},
        {"an empty file is an empty string", ""},
        {"no line end at the end", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("s.vs", c.content);
        out.start();
        char* text = readTxtFile(dir.path("s.vs").c_str());
        EXPECT_EQ(out.finish(), "");
        // Stops the test here, as building a std::string from null is undefined.
        ASSERT_NE(text, nullptr);
        // Reads up to the first NUL, so a missing terminator or leftover bytes before it would
        // show.
        EXPECT_EQ(std::string(text), c.content);
        // The caller owns the buffer and releases it with free, not delete.
        free(text);
    }

    const std::string missing = dir.path("missing.fs");
    out.start();
    EXPECT_EQ(readTxtFile(missing.c_str()), nullptr);
    EXPECT_EQ(out.finish(), "Could not load text file with name '" + missing + "'\n");
}

}  // namespace
