/*
 * Looks up one number in the text Linux gives about the running process.
 */
#include "memory.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace ktb::bench {

long status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon stops a name matching a longer one.
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

} // namespace ktb::bench
