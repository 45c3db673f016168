/*
 * Starts the score server as a child process for a test, collects what it prints, and gives its
 * exit status. The constructor forks and then starts a reader thread, which gathers both pipes
 * into strings under a mutex and wakes whoever waits on the condition variable.
 * waitUntilListening() follows those strings for the port, and wait() reaps the child and joins
 * the reader. The destructor kills a server that nobody has waited for. runProgram() puts these
 * steps together for a server that ends by itself.
 */
#include "support/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

// POSIX leaves it to the program to declare this.
extern char** environ;

namespace volandra::server::testing {

ServerProcess::ServerProcess(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment,
                             const std::vector<Limit>& limits) {
    // Everything the child needs is built before fork: between fork and exec a child of a
    // threaded program may only make async-signal-safe calls.
    const std::string program = std::string(VOLANDRA_BIN_DIR) + "/volandra-scores";
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        // The 19 characters include the equals sign, so only this exact variable is dropped: a key
        // set in the shell running the tests does not reach the server unless `environment` gives
        // one.
        if (std::strncmp(*variable, "VOLANDRA_SCORE_KEY=", 19) != 0) {
            variables.emplace_back(*variable);
        }
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    // execve wants pointers to non-const characters but does not write through them. They point
    // into strings that live until the constructor ends.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    // Tests run servers side by side: none takes the admin pages' one default port unless it
    // asks for them, itself or in a configuration file.
    static const std::string noAdminPages = "--admin-listen=";
    // Matching the beginning covers both "--admin-listen=..." and the option with its value as the
    // next argument.
    const bool adminNamed = std::any_of(arguments.begin(), arguments.end(), [](const auto& a) {
        return a.starts_with("--admin-listen") || a.starts_with("--config");
    });
    if (!adminNamed) {
        argv.push_back(const_cast<char*>(noAdminPages.c_str()));
    }
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // Filled only once `variables` is complete, since a vector that grows may move its strings and
    // leave these pointers dangling.
    std::vector<char*> envp;
    for (auto& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    int out[2];
    int err[2];
    // Close-on-exec is set as the pipe is made, so a server started at the same moment from
    // another thread cannot inherit a write end and hold the pipe open.
    if (pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("pipe failed");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        dup2(out[1], 1);  // dup2 clears close-on-exec on the copies
        dup2(err[1], 2);
        for (const Limit& limit : limits) {
            // Soft and hard limit are the same, so an unprivileged server cannot raise its own.
            const rlimit value{static_cast<rlim_t>(limit.value), static_cast<rlim_t>(limit.value)};
            setrlimit(limit.resource, &value);
        }
        // execve returns only when it fails. _exit then skips the exit handlers and buffered
        // output copied from the parent, and 127 is what a shell gives for a command it cannot
        // run.
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held a write end too, the reader would never see the end of the output.
    close(out[1]);
    close(err[1]);
    // The descriptors are copied into the lambda, because the arrays are gone when the constructor
    // returns.
    reader_ = std::thread([this, outFd = out[0], errFd = err[0]] { readPipes(outFd, errFd); });
}

ServerProcess::~ServerProcess() {
    if (!ended_) {
        // wait() after the kill reaps the child and joins the reader; destroying a thread that is
        // still joinable would end the test program.
        kill(pid_, SIGKILL);
        wait();
    }
}

// Runs on the reader thread until both pipes are closed. Emptying them all the time keeps the
// server from blocking on a full pipe.
void ServerProcess::readPipes(int outFd, int errFd) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (pollfd& fd : fds) {
            // A hang-up is read as well, since what is left in the pipe and then its end come only
            // through read().
            if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            char buffer[8192];
            const ssize_t n = read(fd.fd, buffer, sizeof buffer);
            // Taken after the read, so that output() and errors() wait for the append at most.
            std::lock_guard lock(mutex_);
            if (n <= 0) {
                if (fd.fd == outFd) {
                    outputClosed_ = true;
                }
                close(fd.fd);
                // poll passes over negative descriptors, so the other pipe can go on alone.
                fd.fd = -1;
                --open;
            } else {
                (fd.fd == outFd ? output_ : errors_).append(buffer, static_cast<std::size_t>(n));
            }
            changed_.notify_all();
        }
    }
    // Also reached when poll fails, so that a thread waiting for the port does not sit out its
    // whole limit.
    std::lock_guard lock(mutex_);
    outputClosed_ = true;
    changed_.notify_all();
}

// Gives the port, or -1 when the time runs out or the output ends first.
int ServerProcess::waitUntilListening(std::chrono::seconds limit) {
    static const std::string kMarker = "listening on ";
    std::unique_lock lock(mutex_);
    int port = -1;
    changed_.wait_for(lock, limit, [&] {
        const std::size_t at = output_.find(kMarker);
        // The whole line must be there: with "listening on host:80" read so far, the port may yet
        // turn out to be 8080.
        const std::size_t lineEnd = at == std::string::npos ? at : output_.find('\n', at);
        if (lineEnd != std::string::npos) {
            const std::string line = output_.substr(at, lineEnd - at);
            // The last colon is the one before the port, even if the address has colons of its
            // own.
            port = std::atoi(line.substr(line.rfind(':') + 1).c_str());
            return true;
        }
        return outputClosed_;
    });
    return port > 0 ? port : -1;
}

void ServerProcess::signal(int signal) {
    // Once the child has been reaped, its process id may belong to another process.
    if (!ended_) {
        kill(pid_, signal);
    }
}

// May be called again: later calls return the status kept from the first.
int ServerProcess::wait() {
    if (!ended_) {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
        // A server ended by a signal gives 128 plus its number, as in a shell: SIGKILL, 9, gives
        // 137.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // With the reader done, output() and errors() hold what was read up to the end.
        reader_.join();
    }
    return status_;
}

std::string ServerProcess::output() const {
    // The reader may be appending, so a copy is made under the lock.
    std::lock_guard lock(mutex_);
    return output_;
}

std::string ServerProcess::errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

void writeKeyFile(const std::string& path, const std::string& text) {
    // The stream is closed at the end of this statement, so the text is written before the mode is
    // narrowed to 0600.
    std::ofstream(path) << text;
    if (::chmod(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make " + path + " its owner's alone");
}

// Blocks until the server ends by itself, so the arguments must be ones that make it do so.
// `output` gets all of standard output followed by all of standard error, not the two in the order
// they were printed.
int runProgram(const std::vector<std::string>& arguments, std::string& output,
               const std::vector<std::string>& environment,
               const std::vector<ServerProcess::Limit>& limits) {
    ServerProcess process(arguments, environment, limits);
    const int status = process.wait();
    output = process.output() + process.errors();
    return status;
}

}  // namespace volandra::server::testing
