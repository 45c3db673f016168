#pragma once
// Runs a program to its end and tells how long it took from start to its first frame and to its
// exit, and how much memory it held at its peak (the kernel's maximum resident set size of that
// child).

#include <string>
#include <vector>

namespace benchwindow {

/// The descriptor a child is given to report its first frame on: it writes a line there once
/// the frame is shown (volandra: `--ready-fd 3`; the anchor and the floor: always).
inline constexpr int kReadyFd = 3;

struct ChildResult {
    bool ok = false;
    int exitStatus = -1;
    /// Start to the line on kReadyFd, wall-clock seconds; negative when none came.
    double firstFrameSeconds = -1.0;
    /// Start to exit, wall-clock seconds.
    double seconds = 0.0;
    /// Peak resident memory, bytes.
    double peakBytes = 0.0;
};

/// Runs `argv` (argv[0] a path) with `environment` entries ("NAME=value") added to this
/// process's, its output thrown away and a pipe on kReadyFd.
ChildResult runChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& environment);

}  // namespace benchwindow
