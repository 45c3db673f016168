#pragma once
// The window program's --frame-stats file: one JSON line for every frame drawn, saying what the
// frame asked of the GPU driver and what it cost the main thread, for scripts and tests to read:
//   {"frame":N,"draws":D,"state_changes":C,"triangles":T,"cpu_us":U}
// `cpu_us` is the main thread's CPU time from the end of the previous frame's drawing to the end
// of this one's (the game's step, its drawing and the driver's work on that thread; the wait for
// the display is not CPU time and is not in it).

#include <cstdio>
#include <string>

namespace volandra::app {

class FrameStatsLog {
  public:
    /// Opens `path` for writing, emptying it; throws std::runtime_error naming it when it cannot.
    explicit FrameStatsLog(const std::string& path);
    ~FrameStatsLog();
    FrameStatsLog(const FrameStatsLog&) = delete;
    FrameStatsLog& operator=(const FrameStatsLog&) = delete;

    /// Writes the line of frame `frame`, drawn with these counts, its CPU time taken now.
    void frameDrawn(long long frame, int draws, int stateChanges, long long triangles);
    /// Flushes the lines written and closes the file (later frames are not written); false (with
    /// `error` set) when the file could not take them.
    bool close(std::string& error);

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
    double lastCpuSeconds_ = 0.0;
};

}  // namespace volandra::app
