#pragma once
// Advert backends that a game brings of its own (through GameDescription::makeAdverts): an
// advert network and a video-advert service that draw their adverts in the scene, kept as one
// piece for as long as the program that made them.

namespace engine {

class AdNetwork;
class Scene;
class VideoAds;

class AdBackends {
  public:
    virtual ~AdBackends() = default;
    /// The backends, for the program's Services; they live as long as this.
    virtual AdNetwork& network() = 0;
    virtual VideoAds& videoAds() = 0;
    /// The scene the adverts are drawn in. Set to null before that scene goes: drawing stops
    /// and every load under way ends, so nothing touches the scene afterwards.
    virtual void drawIn(Scene* scene) = 0;
};

}  // namespace engine
