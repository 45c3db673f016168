#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace volandra::server::testing {

/// The volandra-scores program run as a child process, its standard output and error read
/// continuously (so a talkative child never blocks on a full pipe) and kept for inspection.
/// The child sees the test's environment without VOLANDRA_SCORE_KEY, plus what the test adds,
/// and serves no admin pages unless its arguments name --admin-listen or --config.
class ServerProcess {
  public:
    /// A resource limit set in the child only (RLIMIT_..., both soft and hard).
    struct Limit {
        int resource;
        unsigned long long value;
    };

    /// Starts the program with `arguments` and `environment` additions ("NAME=value"), under
    /// `limits`.
    explicit ServerProcess(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment = {},
                           const std::vector<Limit>& limits = {});
    /// Kills the child if it is still running.
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// Waits for the "listening on" line and returns its port; -1 when the program ended first
    /// or `limit` passed.
    int waitUntilListening(std::chrono::seconds limit = std::chrono::seconds(30));

    /// The child's process id.
    int pid() const { return pid_; }

    /// Sends `signal` to the child.
    void signal(int signal);

    /// Waits for the child to end and returns its exit status (128 + signal when killed).
    int wait();

    /// Everything the child wrote to standard output / standard error so far.
    std::string output() const;
    std::string errors() const;

  private:
    void readPipes(int outFd, int errFd);

    int pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool outputClosed_ = false;
    std::string output_;
    std::string errors_;
    std::thread reader_;
};

/// Writes `text` to a file at `path` that only its owner may read and write, as the program
/// wants a key file.
void writeKeyFile(const std::string& path, const std::string& text);

/// Runs the program to its end; returns the exit status and fills `output` with stdout+stderr.
int runProgram(const std::vector<std::string>& arguments, std::string& output,
               const std::vector<std::string>& environment = {},
               const std::vector<ServerProcess::Limit>& limits = {});

}  // namespace volandra::server::testing
