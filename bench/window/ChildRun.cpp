/*
 * Starts a child process with an adjusted environment and times it to its first frame and to its
 * exit. The child reports the frame through a pipe, and the parent blocks on that pipe before it
 * waits for the exit. A failure to start or to wait returns early with `ok` still false.
 */
#include "ChildRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace benchwindow {

ChildResult runChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& environment) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& add : environment) {
            // The '=' is kept in the prefix so that "PATH=" does not match "PATHS=x". Each entry
            // must contain one, as an empty prefix would match every inherited variable.
            const std::string name = add.substr(0, add.find('=') + 1);
            replaced = replaced || std::strncmp(*e, name.c_str(), name.size()) == 0;
        }
        if (!replaced)
            envStrings.emplace_back(*e);
    }
    envStrings.insert(envStrings.end(), environment.begin(), environment.end());
    // These arrays point into the strings, which must stay unchanged until the spawn.
    std::vector<char*> envp, args;
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings = argv;
    for (std::string& s : argStrings)
        args.push_back(s.data());
    args.push_back(nullptr);

    ChildResult result;
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // dup2 clears close-on-exec on the copy: the child keeps kReadyFd and nothing else of it.
    posix_spawn_file_actions_adddup2(&actions, ready[1], kReadyFd);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed before reading, or a child that exits without a frame
    // would not produce end of file.
    close(ready[1]);
    if (spawned != 0) {
        close(ready[0]);
        return result;
    }
    // The first byte is the first frame; end of file without one is a child that showed none.
    char byte = 0;
    ssize_t got;
    do {
        got = read(ready[0], &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got == 1)
        result.firstFrameSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(ready[0]);
    int status = 0;
    struct rusage usage {};
    // wait4 reaps this child and returns its own resource usage.
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Linux gives ru_maxrss in KiB, so 2048 becomes 2097152 bytes.
    result.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    // A child ended by a signal has no exit code and is reported as -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.ok = result.exitStatus == 0;
    return result;
}

}  // namespace benchwindow
