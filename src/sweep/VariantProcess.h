#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace roomevac {

/// Starts programs as child processes and tells how they ended.
class VariantProcess {
public:
    /// How a child ended.
    struct Ending {
        pid_t pid = -1;
        int exitCode = -1;  ///< -1 when a signal ended it.
        int signal = 0;
    };

    VariantProcess() = delete;

    /// Starts `program` with `arguments` in `workingDir`, its input empty and its output and errors
    /// into `log`; returns its id. Throws SweepError when it cannot be started.
    static pid_t Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       const std::filesystem::path& workingDir, const std::filesystem::path& log);
    /// Waits until one of the children ends. A pid of -1 when the wait was interrupted by a signal or
    /// there is no child.
    static Ending WaitForAny();
    /// Asks a child to stop.
    static void Stop(pid_t pid);
    /// The program file of this process.
    static std::filesystem::path ThisProgram();
};

}  // namespace roomevac
