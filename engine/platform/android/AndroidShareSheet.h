#pragma once
// The Android share sheet, reached through JNI from SDL's activity: an ACTION_SEND intent of
// type text/plain with the subject and the text, offered through a chooser with its title.
// Built only for Android (the build adds engine/platform/android/ there alone).

#include <string>

#include "engine/services/ShareSheet.h"

namespace engine {

class Log;

class AndroidShareSheet : public ShareSheet {
  public:
    explicit AndroidShareSheet(Log& log) : log_(&log) {}
    void share(const std::string& subject, const std::string& text,
               const std::string& chooserTitle) override;

  private:
    Log* log_;
};

}  // namespace engine
