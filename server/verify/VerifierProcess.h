#pragma once
// Plays one replay in a verifier process of its own (volandra-verify), so that a hostile replay
// can crash or wedge that process and never the server. The process is started by fork and
// execve with no shell, an empty environment but TMPDIR, its own process group, standard input
// from /dev/null, no descriptor of ours but its two output pipes, and the limits below; it
// dies with the thread that started it.
//
// The replay reaches it as a private temporary file: a folder of the runner's own (mode 0700,
// made at construction, removed at destruction) holds a folder per run with the replay (mode
// 0600) and the verifier's own scratch files (its TMPDIR and working folder), removed when the
// run ends however it ends. A file rather than standard input because the verifier reads its
// replay as it reads any path it is given, a regular file held to its size cap before it is
// read, and what it leaves behind when it is killed goes with the run's folder.
//
// Threads: run() may be called from many threads at once; each call blocks its thread until the
// verifier has ended (within the wall deadline), so it belongs on a worker, never an I/O thread.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace volandra::server {

/// What one verifier process may take.
struct VerifierLimits {
    /// CPU seconds (RLIMIT_CPU, rounded up to whole seconds; the kernel's SIGXCPU ends it).
    double cpuSeconds = 10;
    /// Address space in MiB (RLIMIT_AS); 0 for none (a sanitizer's build reserves terabytes).
    std::size_t memoryMegabytes = 256;
    /// Wall seconds from the start, after which the process group is killed (SIGKILL).
    double deadlineSeconds = 30;
};

/// The result line of a match played again: "score S goals G shots N frames F game_seconds T".
struct ReplayedMatch {
    std::int32_t score = 0;
    std::int64_t goals = 0;
    std::int64_t shots = 0;
    std::int64_t frames = 0;
    std::string gameSeconds;  ///< as printed, "157.58"
    std::string line;         ///< the whole line, without its line break
};

/// How a verifier process ended.
struct VerifierOutcome {
    enum class End {
        Played,        ///< exit 0 with a result line: `match` holds it
        Refused,       ///< the verifier refused the replay (it does not parse, its match does not
                       ///< end): `reason` is its line
        MemoryLimit,   ///< it ran out of its address space
        CpuLimit,      ///< it used up its CPU seconds
        WallDeadline,  ///< it was still running at the deadline and was killed
        Crashed,       ///< it died of a signal, or exited 0 without a result line
        NotStarted,    ///< it could not be started (no such program, no process left)
    };
    End end = End::NotStarted;
    ReplayedMatch match;
    std::string reason;  ///< one printable line for every end but Played
};

/// "played", "refused", "memory limit", ...: the end's name in counters and logs.
std::string_view endName(VerifierOutcome::End end);

/// The result line `text` (with or without its line break) read, or nothing when it is not
/// exactly one such line.
std::optional<ReplayedMatch> parseResultLine(std::string_view text);

class VerifierProcess {
  public:
    /// Runs `program` (an absolute path, or one relative to the working folder) under `limits`;
    /// its runs' folders go under `temporaryFolder`. Throws std::runtime_error when the
    /// runner's own folder cannot be made.
    VerifierProcess(std::string program, VerifierLimits limits,
                    const std::filesystem::path& temporaryFolder);
    /// Removes the runner's folder and everything a run left in it.
    ~VerifierProcess();

    VerifierProcess(const VerifierProcess&) = delete;
    VerifierProcess& operator=(const VerifierProcess&) = delete;

    /// Plays `replay` (its bytes) in a new verifier process and waits for it to end.
    VerifierOutcome run(std::string_view replay) const;

    const std::string& program() const { return program_; }
    const VerifierLimits& limits() const { return limits_; }

  private:
    std::string program_;
    VerifierLimits limits_;
    std::filesystem::path folder_;
    mutable std::atomic<std::uint64_t> runs_{0};
};

/// Why `path` cannot be run as a verifier ("no such file", "not executable"), or nothing.
std::optional<std::string> verifierProblem(const std::string& path);

}  // namespace volandra::server
