#pragma once

#include <cstdint>

namespace roomevac {

/// This process's memory as the kernel counts it (Linux /proc/self/status), in kibibytes.
struct MemoryUsage {
    std::int64_t residentKb = 0;  ///< VmRSS: resident now.
    std::int64_t peakKb = 0;      ///< VmHWM: the most resident so far.

    /// Zeros where the kernel does not say.
    [[nodiscard]] static MemoryUsage Now();
};

}  // namespace roomevac
