/*
 * Wraps process start, wait and stop for a caller that keeps the returned ids and matches them
 * with Ending::pid. No list of children is held here, so a child, even a stopped one, has to be
 * collected through WaitForAny.
 */
#include "sweep/VariantProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "sweep/SweepError.h"

// Handed to posix_spawn, so children inherit this process's environment.
extern char** environ;

namespace roomevac {
namespace {

/// posix_spawn's file actions, released however the start ends.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    // A copy would destroy the same actions twice.
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    posix_spawn_file_actions_t actions{};
};

}  // namespace

pid_t VariantProcess::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                            const std::filesystem::path& workingDir, const std::filesystem::path& log) {
    FileActions files;
    const std::string dir = workingDir.string();
    const std::string logFile = log.string();
    // The child performs these actions in the order added: the log is opened before the folder
    // change, and errors are then duplicated onto it, so both streams share one file position.
    posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // An earlier log is emptied; a log path that is a symbolic link makes the start fail.
    posix_spawn_file_actions_addopen(&files.actions, STDOUT_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
    posix_spawn_file_actions_adddup2(&files.actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&files.actions, dir.c_str());

    const std::string programText = program.string();
    std::vector<std::string> words{programText};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    // argv points into `words`, which must stay unchanged until the spawn.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The error number is the return value, not errno.
    const int failed = posix_spawn(&pid, programText.c_str(), &files.actions, nullptr, argv.data(), environ);
    if (failed != 0) {
        throw SweepError("cannot start " + programText + " in " + dir + ": " + std::strerror(failed));
    }
    return pid;
}

VariantProcess::Ending VariantProcess::WaitForAny() {
    int status = 0;
    Ending ending;
    ending.pid = waitpid(-1, &status, 0);
    if (ending.pid < 0) {
        return ending;
    }
    // Exit code 3 gives {3, 0}; signal 9 gives {-1, 9}.
    if (WIFEXITED(status)) {
        ending.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        ending.signal = WTERMSIG(status);
    }
    return ending;
}

void VariantProcess::Stop(pid_t pid) {
    kill(pid, SIGTERM);
}

std::filesystem::path VariantProcess::ThisProgram() {
    std::error_code failed;
    // The error_code form does not throw on a failed read, so it can be reported as a SweepError.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) {
        throw SweepError("cannot find this program's file: " + failed.message());
    }
    return self;
}

}  // namespace roomevac
