// test_support.h - small helpers for the unit tests: scratch files and
// capturing what a function prints to standard output.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A scratch folder removed with the fixture.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const { return readFile(path(name)); }
    static std::string readFile(const std::string& path);

private:
    std::string dir_;
};

// Everything printed to standard output between start and finish.
class StdoutCapture {
public:
    void start();
    std::string finish();

private:
    int saved_ = -1;
    std::string file_;
};
