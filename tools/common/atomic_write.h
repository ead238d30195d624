// atomic_write.h - writing an output file so that a failure never leaves a
// half-written one: the writer fills PATH.tmp, which is then renamed over
// PATH. Used by the asset generator and the rmdl tool.
#pragma once

#include <functional>
#include <string>

// write(tmpPath) returns whether it wrote everything. On any failure the
// temporary file is removed, PATH is left as it was, "<who>: could not write
// PATH" goes to standard error and the result is false.
bool writeAtomically(const std::string& path, const std::function<bool(const std::string&)>& write,
                     const char* who);
