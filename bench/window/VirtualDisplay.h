#pragma once
// The one X display every row of the window benchmarks draws on, so that each program pays the
// same window-system costs: the display already set in DISPLAY, or, when there is none, an Xvfb
// of the benchmark's own, started here and stopped with this object.

#include <sys/types.h>

#include <string>

namespace benchwindow {

class VirtualDisplay {
  public:
    /// Uses $DISPLAY when set, else starts Xvfb on a free display number (screen 1280x1024x24).
    /// `error` says why when name() is empty.
    explicit VirtualDisplay(std::string& error);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// ":N", or empty when no display could be had.
    const std::string& name() const { return name_; }
    /// Whether the display is the benchmark's own Xvfb.
    bool ownServer() const { return server_ > 0; }

  private:
    std::string name_;
    pid_t server_ = -1;
};

}  // namespace benchwindow
