#pragma once
// Analytics: named custom events with a dictionary of integer values.

#include <string>
#include <utility>
#include <vector>

namespace engine {

class Trace;

class Analytics {
  public:
    /// Named values in the order the event adds them; backends keep that order.
    using Values = std::vector<std::pair<std::string, int>>;
    virtual ~Analytics() = default;
    /// Records the custom event `name` with `values`; returns whether it was accepted.
    virtual bool customEvent(const std::string& name, const Values& values) = 0;
};

/// Writes each event to the trace as kind "analytics" (tests, headless runs):
/// {"name":…,"values":{KEY:VALUE,…},"keys":[KEY,…]}, "keys" giving the values' order, which a
/// JSON object does not keep.
class RecordingAnalytics : public Analytics {
  public:
    explicit RecordingAnalytics(Trace* trace) : trace_(trace) {}
    bool customEvent(const std::string& name, const Values& values) override;
    int eventCount() const { return count_; }

  private:
    Trace* trace_;
    int count_ = 0;
};

}  // namespace engine
