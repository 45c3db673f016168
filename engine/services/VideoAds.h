#pragma once
// The video-advert service: full-screen video adverts by placement name ("video"). The game
// only asks whether a placement is ready and shows it.

#include <string>

namespace engine {

class VideoAds {
  public:
    virtual ~VideoAds() = default;
    /// True only when show(placement) will put an advert on the screen.
    virtual bool isReady(const std::string& placement) const = 0;
    /// Covers the game with the placement's advert and returns at once; does nothing unless
    /// ready.
    virtual void show(const std::string& placement) = 0;
};

}  // namespace engine
