#pragma once
// The house-ads network's full-screen adverts as the game draws them.

#include <memory>

#include "engine/core/Component.h"
#include "game/ads/HouseAdCatalogue.h"

namespace engine {
class Button;
class Image;
class Scene;
class Text;
}  // namespace engine

namespace volandra {

struct HouseAdContext;

/// A full-screen house advert, over everything and kept across scene loads until closed: the
/// interstitial (object "HouseAdInterstitial") or the video (object "HouseAdVideo"). Its
/// button "<name>Open" opens the advert's address; its close button "<name>Close" appears
/// once `closeAfterSeconds` of real time have passed since it was shown. The video also shows
/// the seconds left of its countdown ("<name>Countdown"). Real time, not game time: the advert
/// sits over the game whatever its time scale, and a scale of 0 must not keep it there for ever.
///
/// The card is modal (engine::Modal): every touch and key is its own until it closes, and the
/// back key closes it as a phone's does: an interstitial at once, a video once its countdown is
/// over (before that the back key is swallowed). Its texts are laid out as one column in the
/// middle of the screen, sized by the smaller of the screen's width and height over the layout's
/// 360 x 600, so that no two meet on any shape from a wide landscape to a tall phone.
class HouseAdCard : public engine::Component {
  public:
    /// Which full-screen house advert a card is.
    enum class Kind { Interstitial, Video };

    /// Makes the card in `scene`, timed from this frame. Returns its component.
    static HouseAdCard& show(engine::Scene& scene, Kind kind, const HouseAd& ad,
                             std::shared_ptr<HouseAdContext> context);

    void update() override;
    /// Takes the card off the screen (what the close button does).
    void close();
    /// The back key: closes the card when a press of Close would (an interstitial at once).
    void back();

    Kind kind() const { return kind_; }
    const HouseAd& ad() const { return ad_; }
    /// Whether the close button can be pressed.
    bool closeButtonShown() const;
    /// Whole seconds left on the video's countdown (0 for an interstitial or once over).
    int countdownSeconds() const;

  private:
    void layout();
    /// Real seconds since the card was shown.
    double elapsed() const;

    Kind kind_ = Kind::Interstitial;
    HouseAd ad_;
    std::shared_ptr<HouseAdContext> context_;
    /// Real time since launch when shown, seconds.
    double shownAt_ = 0.0;
    /// Real seconds after which the close button appears.
    double closeAfterSeconds_ = 2.0;
    engine::Image* backdrop_ = nullptr;
    engine::Text* title_ = nullptr;
    engine::Text* body_ = nullptr;
    /// "Advertisement", so that the card is never taken for the game's own screen.
    engine::Text* marker_ = nullptr;
    engine::Text* countdown_ = nullptr;
    engine::Button* open_ = nullptr;
    engine::Button* close_ = nullptr;
};

}  // namespace volandra
