/*
 * Keeps one reading of the calling thread's CPU clock between calls, so that each JSON line
 * carries the difference since the previous one; construct and call it on the same thread, and use
 * close() to learn of failed writes, which the destructor does not report.
 */
#include "app/common/FrameStatsLog.h"

#include <time.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace volandra::app {

namespace {

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

// The first reading is taken here, so the first frame's figure counts from construction.
FrameStatsLog::FrameStatsLog(const std::string& path)
    : path_(path), file_(std::fopen(path.c_str(), "w")), lastCpuSeconds_(threadCpuSeconds()) {
    if (!file_)
        throw std::runtime_error("--frame-stats: cannot write " + path + ": " +
                                 std::strerror(errno));
}

FrameStatsLog::~FrameStatsLog() {
    if (file_)
        std::fclose(file_);
}

void FrameStatsLog::frameDrawn(long long frame, int draws, int stateChanges, long long triangles) {
    if (!file_)
        return;
    const double now = threadCpuSeconds();
    // Readings of 2.0000 and 2.0035 seconds give 3500; rounding keeps 3499.9999 from becoming
    // 3499.
    const long long cpuMicroseconds = std::llround((now - lastCpuSeconds_) * 1e6);
    lastCpuSeconds_ = now;
    std::fprintf(file_,
                 "{\"frame\":%lld,\"draws\":%d,\"state_changes\":%d,\"triangles\":%lld,"
                 "\"cpu_us\":%lld}\n",
                 frame, draws, stateChanges, triangles, cpuMicroseconds);
}

bool FrameStatsLog::close(std::string& error) {
    if (!file_)
        return true;
    const bool written = std::ferror(file_) == 0 && std::fclose(file_) == 0;
    // Null marks the file as closed for frameDrawn and the destructor.
    file_ = nullptr;
    if (!written)
        error = "--frame-stats: cannot write " + path_;
    return written;
}

}  // namespace volandra::app
