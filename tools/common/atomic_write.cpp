// atomic_write.cpp - write aside, then rename into place.
#include "atomic_write.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

bool writeAtomically(const std::string& path, const std::function<bool(const std::string&)>& write,
                     const char* who)
{
    // Beside path, so the rename stays within one directory.
    const std::string tmp = path + ".tmp";
    std::error_code ec;
    if (write(tmp)) {
        std::filesystem::rename(tmp, path, ec);
        if (!ec) return true;
    }
    std::remove(tmp.c_str());
    // Only a failed rename sets ec, so when write returns false the message ends after the path
    // with no reason.
    fprintf(stderr, "%s: could not write %s%s%s\n", who, path.c_str(), ec ? ": " : "", ec ? ec.message().c_str() : "");
    return false;
}
