#pragma once
// The share sheet of a phone's browser (navigator.share: the system's own sheet), and where the
// browser has none (most desktops), the text copied to the clipboard with a line in the log.
// Each share is also written to the trace as kind "share", with the way it went.

#include <string>

#include "engine/services/ShareSheet.h"

namespace engine {

class Log;

class BrowserShareSheet : public ShareSheet {
  public:
    BrowserShareSheet(Log& log, Trace* trace) : log_(&log), trace_(trace) {}
    void share(const std::string& subject, const std::string& text,
               const std::string& chooserTitle) override;

  private:
    Log* log_;
    Trace* trace_;
};

}  // namespace engine
