#pragma once
// The share sheet of a Linux desktop, which has none of its own: the text goes to the clipboard
// (SDL's, so it needs SDL's video started) and the user's mail composer opens through xdg-open
// on a mailto: address holding the subject and the text, escaped. The chooser title has no
// place there. Each share is also written to the trace as kind "share".

#include <string>

#include "engine/services/ShareSheet.h"

namespace engine {

class Log;

class DesktopShareSheet : public ShareSheet {
  public:
    DesktopShareSheet(Log& log, Trace* trace) : log_(&log), trace_(trace) {}
    void share(const std::string& subject, const std::string& text,
               const std::string& chooserTitle) override;

    /// "mailto:?subject=…&body=…": every byte but letters, digits and - . _ ~ is "%XX", and
    /// each line break of the body is written as CR LF ("%0D%0A"), as mail wants it.
    static std::string mailtoAddress(const std::string& subject, const std::string& body);

  private:
    Log* log_;
    Trace* trace_;
};

}  // namespace engine
