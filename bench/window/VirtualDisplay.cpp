/*
 * Settles on one display name: the inherited DISPLAY, or else the number that a spawned Xvfb
 * writes down a pipe. A failure throws nothing; it leaves name_ empty and puts the reason in
 * error. The destructor stops a server only if one was spawned here.
 */
#include "VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace benchwindow {

VirtualDisplay::VirtualDisplay(std::string& error) {
    // A DISPLAY set to nothing counts as unset. On this path server_ stays -1, so the destructor
    // leaves the existing server alone.
    if (const char* set = std::getenv("DISPLAY"); set && *set) {
        name_ = set;
        return;
    }
    // Xvfb picks a free number itself and writes it on -displayfd once it accepts clients.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = "no pipe for Xvfb";
        return;
    }
    constexpr int kDisplayFd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], kDisplayFd);
    std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(kDisplayFd),
                                     "-screen",   "0",          "1280x1024x24",
                                     "-nolisten", "tcp"};
    std::vector<char*> args;
    for (std::string& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    const int spawned = posix_spawnp(&server_, "Xvfb", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, an Xvfb that exits early gives end of file instead of a
    // full wait.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        server_ = -1;
        error = "no DISPLAY and Xvfb does not start (scripts/setup installs xvfb)";
        return;
    }
    std::string number;
    pollfd ready{pipeFds[0], POLLIN, 0};
    // The ten seconds apply to each wait, not the whole number; "99" and a newline become ":99".
    while (poll(&ready, 1, 10000) == 1) {
        char c = 0;
        const ssize_t got = read(pipeFds[0], &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1 || c == '\n')
            break;
        number += c;
    }
    close(pipeFds[0]);
    // server_ stays set here, so the destructor still ends this Xvfb.
    if (number.empty()) {
        error = "Xvfb named no display";
        return;
    }
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    if (server_ <= 0)
        return;
    kill(server_, SIGTERM);
    int status = 0;
    waitpid(server_, &status, 0);
}

}  // namespace benchwindow
