#include "engine/services/XdgOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace engine {

namespace {

/// posix_spawn attributes for a handler that outlives nothing of ours: its own session (a ^C in
/// the game's terminal does not reach the browser) and default signal handling and mask.
class SpawnAttributes {
  public:
    SpawnAttributes() {
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setflags(
            &attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_;
};

}  // namespace

bool openWithDesktop(const std::string& address, std::string& error) {
    if (address.empty()) {
        error = "no address to open";
        return false;
    }
    if (address.front() == '-') {
        error = "refusing to open \"" + address + "\": it would be read as an option";
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    SpawnAttributes attributes;
    pid_t child = 0;
    const int failed = posix_spawnp(&child, argv[0], nullptr, attributes.get(), argv, environ);
    if (failed != 0) {
        error = "cannot start xdg-open: " + std::string(std::strerror(failed));
        return false;
    }
    // xdg-open hands the address over and exits; a waiting thread reaps it so that no zombie
    // stays behind and the game's frame never blocks on it.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace engine
