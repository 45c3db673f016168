#include "server/verify/VerifierProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace volandra::server {

namespace {

/// The most of each output stream kept; the rest is read and dropped, so that a verifier that
/// writes without end neither fills our memory nor blocks on a full pipe.
constexpr std::size_t kKeptOutput = 4096;
/// Bytes any run may write to files (its preferences, a trace it was not asked for): a
/// verifier that writes without end is stopped by SIGXFSZ.
constexpr rlim_t kMostFileBytes = 16 * 1024 * 1024;
/// Descriptors a run may open: the verifier needs a few (its replay, its preferences).
constexpr rlim_t kMostDescriptors = 64;

/// A descriptor closed on scope exit.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_;
};

std::string errorText(int error) {
    return std::strerror(error);
}

/// Bytes outside printable ASCII as '?', cut to one line of at most 200 bytes.
std::string printableLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        if (c == '\n' || line.size() >= 200)
            break;
        const auto byte = static_cast<unsigned char>(c);
        line.push_back(byte >= 0x20 && byte < 0x7f ? c : '?');
    }
    return line;
}

/// The last non-empty line of `text`.
std::string_view lastLine(std::string_view text) {
    while (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    const std::size_t start = text.rfind('\n');
    return start == std::string_view::npos ? text : text.substr(start + 1);
}

/// Writes all of `bytes` to a new file at `path`, mode 0600, refusing one that is there.
void writePrivateFile(const std::filesystem::path& path, std::string_view bytes) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.get() < 0)
        throw std::runtime_error("cannot write " + path.string() + ": " + errorText(errno));
    while (!bytes.empty()) {
        const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw std::runtime_error("cannot write " + path.string() + ": " + errorText(errno));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

/// A run's folder, removed with what is in it on scope exit.
class RunFolder {
  public:
    explicit RunFolder(std::filesystem::path path) : path_(std::move(path)) {
        if (::mkdir(path_.c_str(), 0700) != 0)
            throw std::runtime_error("cannot make " + path_.string() + ": " + errorText(errno));
    }
    ~RunFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// Reads what is there on `fd` into `kept` (up to kKeptOutput) and drops the rest; false at the
/// end of the stream (or an error).
bool readSome(int fd, std::string& kept) {
    char chunk[4096];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN;
    if (got == 0)
        return false;
    const std::size_t room = kKeptOutput - std::min(kKeptOutput, kept.size());
    kept.append(chunk, std::min(room, static_cast<std::size_t>(got)));
    return true;
}

void setLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    ::setrlimit(resource, &limit);
}

/// What the child does between fork and exec: async-signal-safe calls only, everything it
/// uses made before the fork. Never returns; on failure it writes errno to `report` and exits.
[[noreturn]] void becomeVerifier(const char* program, char* const* arguments,
                                 char* const* environment, const char* folder, int devNull, int out,
                                 int err, int report, pid_t parent, const VerifierLimits& limits) {
    auto fail = [report] {
        const int error = errno;
        [[maybe_unused]] const ssize_t ignored = ::write(report, &error, sizeof error);
        ::_exit(127);
    };
    // Its own process group, so that the deadline's SIGKILL reaches anything it starts.
    ::setpgid(0, 0);
    // Dies with the thread that started it: a server that is killed leaves no verifier behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        ::_exit(127);
    // The server blocks its stop signals in every thread and ignores SIGPIPE; the verifier
    // starts with the defaults.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &byDefault, nullptr);
    if (::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
        ::dup2(err, STDERR_FILENO) < 0)
        fail();
    // Every other descriptor of the server (sockets, the database) closes; the report pipe is
    // close-on-exec and shuts when exec succeeds.
    if (report > STDERR_FILENO + 1)
        ::close_range(STDERR_FILENO + 1, static_cast<unsigned>(report - 1), 0);
    ::close_range(static_cast<unsigned>(report + 1), ~0u, 0);
    if (::chdir(folder) != 0)
        fail();
    // Out of memory, the kernel takes a verifier before the server.
    const int adjust = ::open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
    if (adjust >= 0) {
        [[maybe_unused]] const ssize_t ignored = ::write(adjust, "1000", 4);
        ::close(adjust);
    }
    const auto cpu = static_cast<rlim_t>(std::ceil(limits.cpuSeconds));
    // SIGXCPU at the soft limit; the hard one a second later kills a verifier that ignores it.
    setLimit(RLIMIT_CPU, cpu, cpu + 1);
    if (limits.memoryMegabytes > 0) {
        const auto bytes = static_cast<rlim_t>(limits.memoryMegabytes) * 1024 * 1024;
        setLimit(RLIMIT_AS, bytes, bytes);
    }
    setLimit(RLIMIT_CORE, 0, 0);
    setLimit(RLIMIT_FSIZE, kMostFileBytes, kMostFileBytes);
    setLimit(RLIMIT_NOFILE, kMostDescriptors, kMostDescriptors);
    ::execve(program, arguments, environment);
    fail();
    ::_exit(127);
}

/// How long until `deadline`, in milliseconds for poll(), at least 0.
int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, std::min<long long>(left.count(), 60'000)));
}

}  // namespace

std::string_view endName(VerifierOutcome::End end) {
    switch (end) {
        case VerifierOutcome::End::Played:
            return "played";
        case VerifierOutcome::End::Refused:
            return "refused";
        case VerifierOutcome::End::MemoryLimit:
            return "memory limit";
        case VerifierOutcome::End::CpuLimit:
            return "CPU limit";
        case VerifierOutcome::End::WallDeadline:
            return "wall deadline";
        case VerifierOutcome::End::Crashed:
            return "crashed";
        case VerifierOutcome::End::NotStarted:
            return "not started";
    }
    return "unknown";
}

std::optional<ReplayedMatch> parseResultLine(std::string_view text) {
    if (text.ends_with('\n'))
        text.remove_suffix(1);
    if (text.find('\n') != std::string_view::npos)
        return std::nullopt;
    ReplayedMatch match;
    match.line = std::string(text);
    // score S goals G shots N frames F game_seconds T, single spaces, integers but T.
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, space - at));
        at = space + 1;
    }
    if (words.size() != 10 || words[0] != "score" || words[2] != "goals" || words[4] != "shots" ||
        words[6] != "frames" || words[8] != "game_seconds")
        return std::nullopt;
    auto integer = [](std::string_view word, auto& value) {
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        return error == std::errc{} && end == word.data() + word.size() && !word.empty();
    };
    if (!integer(words[1], match.score) || !integer(words[3], match.goals) ||
        !integer(words[5], match.shots) || !integer(words[7], match.frames))
        return std::nullopt;
    double seconds = 0;
    if (!integer(words[9], seconds))
        return std::nullopt;
    match.gameSeconds = std::string(words[9]);
    return match;
}

std::optional<std::string> verifierProblem(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errorText(errno);
    if (!S_ISREG(status.st_mode))
        return std::string("not a regular file");
    if (::access(path.c_str(), X_OK) != 0)
        return std::string("not executable");
    return std::nullopt;
}

VerifierProcess::VerifierProcess(std::string program, VerifierLimits limits,
                                 const std::filesystem::path& temporaryFolder)
    : program_(std::move(program)), limits_(limits) {
    std::string pattern = (temporaryFolder / "volandra-scores-verify-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder for the verifiers in " +
                                 temporaryFolder.string() + ": " + errorText(errno));
    folder_ = pattern;
}

VerifierProcess::~VerifierProcess() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

VerifierOutcome VerifierProcess::run(std::string_view replay) const {
    using End = VerifierOutcome::End;
    const auto started = std::chrono::steady_clock::now();
    const auto deadline =
        started + std::chrono::milliseconds(static_cast<long long>(limits_.deadlineSeconds * 1000));
    VerifierOutcome outcome;
    try {
        RunFolder run(folder_ / ("run-" + std::to_string(runs_.fetch_add(1))));
        const std::filesystem::path replayFile = run.path() / "replay.vrpl";
        writePrivateFile(replayFile, replay);

        // Everything the child uses, made before the fork.
        std::string programCopy = program_, replayArgument = replayFile.string();
        std::string temporary = "TMPDIR=" + run.path().string();
        std::string folder = run.path().string();
        std::vector<char*> arguments{programCopy.data(), replayArgument.data(), nullptr};
        std::vector<char*> environment{temporary.data(), nullptr};

        Descriptor devNull(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        int outPipe[2], errPipe[2], reportPipe[2];
        if (devNull.get() < 0 || ::pipe2(outPipe, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe: " + errorText(errno));
        Descriptor outRead(outPipe[0]), outWrite(outPipe[1]);
        if (::pipe2(errPipe, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe: " + errorText(errno));
        Descriptor errRead(errPipe[0]), errWrite(errPipe[1]);
        if (::pipe2(reportPipe, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe: " + errorText(errno));
        Descriptor reportRead(reportPipe[0]), reportWrite(reportPipe[1]);

        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child < 0)
            throw std::runtime_error("cannot start a verifier: " + errorText(errno));
        if (child == 0) {
            becomeVerifier(programCopy.c_str(), arguments.data(), environment.data(),
                           folder.c_str(), devNull.get(), outWrite.get(), errWrite.get(),
                           reportWrite.get(), parent, limits_);
        }
        // The group is set in the child too; setting it here as well closes the race in which
        // the deadline comes before the child has run.
        ::setpgid(child, child);
        outWrite.reset();
        errWrite.reset();
        reportWrite.reset();
        int execError = 0;
        const bool execFailed =
            ::read(reportRead.get(), &execError, sizeof execError) == sizeof execError;

        // Readable once the verifier has ended; -1 on a kernel without pidfds.
        Descriptor exited(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
        std::string out, err;
        bool outOpen = true, errOpen = true, gone = false, killed = false;
        ::fcntl(outRead.get(), F_SETFL, O_NONBLOCK);
        ::fcntl(errRead.get(), F_SETFL, O_NONBLOCK);
        while (outOpen || errOpen || !gone) {
            if (std::chrono::steady_clock::now() >= deadline) {
                if (!gone)
                    killed = true;
                break;
            }
            std::vector<pollfd> watched;
            if (outOpen)
                watched.push_back({outRead.get(), POLLIN, 0});
            if (errOpen)
                watched.push_back({errRead.get(), POLLIN, 0});
            if (!gone && exited.get() >= 0)
                watched.push_back({exited.get(), POLLIN, 0});
            // Without a pidfd (an old kernel) the exit is looked for every 20 ms.
            const int wait = exited.get() >= 0 ? millisecondsUntil(deadline)
                                               : std::min(20, millisecondsUntil(deadline));
            if (::poll(watched.data(), watched.size(), wait) < 0 && errno != EINTR)
                break;
            for (const pollfd& entry : watched) {
                if (!(entry.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                if (entry.fd == outRead.get())
                    outOpen = readSome(outRead.get(), out);
                else if (entry.fd == errRead.get())
                    errOpen = readSome(errRead.get(), err);
                else
                    gone = true;
            }
            if (!gone && exited.get() < 0) {
                siginfo_t info{};
                gone = ::waitid(P_PID, static_cast<id_t>(child), &info,
                                WEXITED | WNOHANG | WNOWAIT) == 0 &&
                       info.si_pid == child;
            }
            if (gone) {
                // The verifier has ended but is not yet reaped, so its group is still its own:
                // whatever it left running goes now, and its pipes reach their end.
                ::kill(-child, SIGKILL);
            }
        }
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }

        if (execFailed) {
            outcome.end = End::NotStarted;
            outcome.reason = "cannot run the verifier " + program_ + ": " + errorText(execError);
        } else if (killed) {
            outcome.end = End::WallDeadline;
            char limit[32];
            std::snprintf(limit, sizeof limit, "%.1f", limits_.deadlineSeconds);
            outcome.reason = std::string("the verifier did not end within ") + limit + " s";
        } else if (WIFSIGNALED(status)) {
            const int signal = WTERMSIG(status);
            if (signal == SIGXCPU || signal == SIGKILL) {
                // SIGKILL that is not ours is the CPU hard limit's (or the kernel's memory
                // killer's).
                outcome.end = End::CpuLimit;
                char limit[32];
                std::snprintf(limit, sizeof limit, "%.1f", limits_.cpuSeconds);
                outcome.reason = std::string("the verifier used up its ") + limit + " CPU s";
            } else {
                outcome.end = End::Crashed;
                outcome.reason =
                    "the verifier crashed (signal " + std::to_string(signal) + ", " +
                    printableLine(::sigabbrev_np(signal) ? ::sigabbrev_np(signal) : "unknown") +
                    ")";
            }
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            if (auto match = parseResultLine(out)) {
                outcome.end = End::Played;
                outcome.match = std::move(*match);
            } else {
                outcome.end = End::Crashed;
                outcome.reason = "the verifier printed no result line";
            }
        } else {
            std::string said(lastLine(err));
            // Its lines name the run's file; the reason names the replay.
            for (std::size_t at; (at = said.find(replayArgument)) != std::string::npos;)
                said.replace(at, replayArgument.size(), "the replay");
            if (said.starts_with("volandra-verify: "))
                said.erase(0, std::strlen("volandra-verify: "));
            const bool outOfMemory = said.find("bad_alloc") != std::string::npos ||
                                     said.find("out of memory") != std::string::npos ||
                                     said.find("Cannot allocate memory") != std::string::npos;
            outcome.end = outOfMemory ? End::MemoryLimit : End::Refused;
            outcome.reason = said.empty() ? "the verifier exited " +
                                                std::to_string(WEXITSTATUS(status)) + " silently"
                                          : printableLine(said);
            if (outOfMemory) {
                outcome.reason = "the verifier ran out of its " +
                                 std::to_string(limits_.memoryMegabytes) + " MiB";
            }
        }
    } catch (const std::exception& error) {
        outcome.end = End::NotStarted;
        outcome.reason = printableLine(error.what());
    }
    return outcome;
}

}  // namespace volandra::server
