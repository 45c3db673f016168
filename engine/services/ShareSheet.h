#pragma once
// The system's share sheet: hands a subject and a text to whatever app the player picks.

#include <string>

namespace engine {

class Trace;

class ShareSheet {
  public:
    virtual ~ShareSheet() = default;
    /// Offers `text` with `subject` under the chooser title `chooserTitle`.
    virtual void share(const std::string& subject, const std::string& text,
                       const std::string& chooserTitle) = 0;
};

/// Writes each share to the trace as kind "share".
class RecordingShareSheet : public ShareSheet {
  public:
    explicit RecordingShareSheet(Trace* trace) : trace_(trace) {}
    void share(const std::string& subject, const std::string& text,
               const std::string& chooserTitle) override;

  private:
    Trace* trace_;
};

}  // namespace engine
