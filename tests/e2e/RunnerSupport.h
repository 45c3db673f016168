#pragma once
// Running the real volandra-headless from a test: a scratch folder that is also the run's user
// data folder (so no run touches the real one), the exit status and both output streams, and
// readers for the JSON-lines trace and the JSON dump.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace runner_test {

inline const char* kRunner = VOLANDRA_BIN_DIR "/volandra-headless";

/// A fresh folder, removed with everything in it.
class Folder {
  public:
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "volandra-runner-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    /// Writes `text` to `name` in the folder and returns its path.
    std::string write(const std::string& name, const std::string& text) const {
        const std::string path = file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Run {
    /// Exit status, or -1 when the program did not exit by itself (a crash, a signal).
    int status = -1;
    std::string out;
    std::string err;
    /// The lines of `err`, without their line ends.
    std::vector<std::string> errLines() const {
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

/// How a program is started beside its arguments.
struct Start {
    /// "NAME=VALUE" entries added to the environment.
    std::vector<std::string> env;
    /// The folder it runs in; empty for the test's own.
    std::string workingFolder;
};

/// Runs `program` with `args`, with `folder` as its user data folder and no VOLANDRA_DATA_DIR
/// but one `start` gives.
inline Run runProgram(const std::string& program, const Folder& folder,
                      const std::vector<std::string>& args, const Start& start = {}) {
    const std::string outPath = folder.file(".runner-out");
    const std::string errPath = folder.file(".runner-err");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_DATA_HOME=", 0) != 0 && entry.rfind("HOME=", 0) != 0 &&
            entry.rfind("VOLANDRA_DATA_DIR=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("XDG_DATA_HOME=" + folder.path().string());
    env.push_back("HOME=" + folder.path().string());
    env.insert(env.end(), start.env.begin(), start.env.end());

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (!start.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, start.workingFolder.c_str());
    Run run;
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
            run.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readText(outPath);
    run.err = readText(errPath);
    return run;
}

/// Runs the runner with `args` in `folder`, with the folder as its user data folder.
inline Run runHeadless(const Folder& folder, const std::vector<std::string>& args) {
    return runProgram(kRunner, folder, args);
}

/// Every line of a JSON-lines file, parsed; a line that is not JSON fails the parse.
inline std::vector<nlohmann::json> readTrace(const std::string& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        events.push_back(nlohmann::json::parse(line));
    return events;
}

/// The events of one kind, in order.
inline std::vector<nlohmann::json> ofKind(const std::vector<nlohmann::json>& events,
                                          const std::string& kind) {
    std::vector<nlohmann::json> found;
    for (const auto& event : events)
        if (event.value("kind", "") == kind)
            found.push_back(event);
    return found;
}

/// The log events whose text is `text`.
inline std::vector<nlohmann::json> logLines(const std::vector<nlohmann::json>& events,
                                            const std::string& text) {
    std::vector<nlohmann::json> found;
    for (const auto& event : ofKind(events, "log"))
        if (event.value("text", "") == text)
            found.push_back(event);
    return found;
}

inline nlohmann::json readJson(const std::string& path) {
    return nlohmann::json::parse(readText(path));
}

}  // namespace runner_test
