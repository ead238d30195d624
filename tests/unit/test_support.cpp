/*
 * Gives tests a throwaway directory and catches what they print by pointing the stdout descriptor
 * at a temporary file. Each start() needs one finish(), which restores the saved descriptor and
 * deletes that file.
 */
#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

ScratchDir::ScratchDir()
{
    char templ[] = "/tmp/skyhop-unit-XXXXXX";
    dir_ = mkdtemp(templ);
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    // A directory stripped of its permissions could not be emptied. The error code keeps the
    // destructor from throwing.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream(path(name), std::ios::binary) << bytes;
}

std::string ScratchDir::readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void StdoutCapture::start()
{
    // Text buffered earlier would otherwise land in the capture.
    fflush(stdout);
    char templ[] = "/tmp/skyhop-stdout-XXXXXX";
    int fd = mkstemp(templ);
    file_ = templ;
    saved_ = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    close(fd);
}

std::string StdoutCapture::finish()
{
    // Buffered text must reach the file before stdout is switched back.
    fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::remove(file_.c_str());
    return s.str();
}
