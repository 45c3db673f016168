#pragma once
// Runs a program to its end and tells how long it took from start to exit and how much memory it
// held at its peak (the kernel's maximum resident set size of that child).

#include <string>
#include <vector>

namespace benchwindow {

struct ChildResult {
    bool ok = false;
    int exitStatus = -1;
    /// Start to exit, wall-clock seconds.
    double seconds = 0.0;
    /// Peak resident memory, bytes.
    double peakBytes = 0.0;
};

/// Runs `argv` (argv[0] a path) with `environment` entries ("NAME=value") added to this
/// process's, its output thrown away.
ChildResult runChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& environment);

}  // namespace benchwindow
