#pragma once
// The anchor's and the floor's report of their first frame to bench_window (see ChildRun.h): a
// line on kReadyFd when that descriptor is the benchmark's pipe, nothing when run by hand.

#include <sys/stat.h>
#include <unistd.h>

#include "ChildRun.h"

namespace benchwindow {

inline void reportFirstFrame() {
    struct stat info {};
    if (fstat(kReadyFd, &info) == 0 && S_ISFIFO(info.st_mode))
        (void)!write(kReadyFd, "\n", 1);
}

}  // namespace benchwindow
