#pragma once
// The video-advert service: full-screen video adverts by placement name ("video"). The game
// only asks whether a placement is ready and shows it.
//
// Two backends: RecordingVideoAds (tests; trace kind "ad", event video_show) and HouseVideoAds,
// the house adverts of our builds shown as a full-screen card with a countdown (wiring: see
// AdNetwork.h).

#include <memory>
#include <string>

#include "engine/services/HouseAds.h"

namespace engine {

class Log;
class OperatingSystem;
class Scene;
class Settings;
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

/// House video adverts for one placement (options.videoPlacement): a load starts as soon as a
/// scene is set and again after each show. The service is told nothing of the player's consent,
/// so it serves only catalogue entries marked non-personalised. Shown, the advert is a
/// full-screen card with a countdown of options.videoCountdownSeconds of real time, after which
/// its close button appears.
class HouseVideoAds : public VideoAds {
  public:
    /// `log`, `os`, `trace` and `display` must outlive the service; `os` and `trace` may be
    /// null, and without a display no video is ever ready.
    HouseVideoAds(HouseAdOptions options, Log& log, OperatingSystem* os, Trace* trace,
                  HouseAdDisplay* display);

    /// The scene videos are shown in; null stops showing. Clear it before the scene goes.
    void setScene(Scene* scene);

    bool isReady(const std::string& placement) const override;
    void show(const std::string& placement) override;

  private:
    std::shared_ptr<HouseAdContext> context_;
    // Polling may log the load's problems, which is not a change the caller can see.
    mutable HouseAdLoad load_;
};

/// The house video service configured from the settings, serving `catalogueText` (see
/// makeHouseAdNetwork).
std::unique_ptr<HouseVideoAds> makeHouseVideoAds(const Settings& settings, Log& log, Trace* trace,
                                                 OperatingSystem* os, std::string catalogueText,
                                                 HouseAdDisplay* display);

}  // namespace engine
