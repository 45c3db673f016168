#pragma once
// The video-advert service: full-screen video adverts by placement name ("video"). The game
// only asks whether a placement is ready and shows it.
//
// The recording backend (RecordingVideoAds, below; trace kind "ad", event video_show) is the
// engine's; a game that shows videos of its own brings its service through its description
// (GameDescription::makeAdverts, AdBackends.h).

#include <string>

namespace engine {

class Trace;

class VideoAds {
  public:
    virtual ~VideoAds() = default;
    /// True only when show(placement) will put an advert on the screen.
    virtual bool isReady(const std::string& placement) const = 0;
    /// Covers the game with the placement's advert and returns at once; does nothing unless
    /// ready.
    virtual void show(const std::string& placement) = 0;
};

/// Ready or not as the test says; each show of a ready placement goes to the trace.
class RecordingVideoAds : public VideoAds {
  public:
    explicit RecordingVideoAds(Trace* trace) : trace_(trace) {}

    bool isReady(const std::string& placement) const override;
    void show(const std::string& placement) override;

    /// Whether any placement is ready.
    bool ready = false;
    /// How many videos were shown.
    int shownCount() const { return shown_; }

  private:
    Trace* trace_;
    int shown_ = 0;
};

}  // namespace engine
