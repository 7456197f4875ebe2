/*
 * Reads the process's resident and peak memory from the kernel's status text.
 */
#include "app/soak/MemoryUsage.h"

#include <fstream>
#include <sstream>
#include <string>

namespace roomevac {

MemoryUsage MemoryUsage::Now() {
    MemoryUsage usage;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string key;
        std::int64_t kb = 0;
        // "VmRSS: 5120 kB" yields 5120; lines without a number leave zero and match neither key.
        fields >> key >> kb;
        if (key == "VmRSS:") {
            usage.residentKb = kb;
        } else if (key == "VmHWM:") {
            usage.peakKb = kb;
        }
    }
    return usage;
}

}  // namespace roomevac
