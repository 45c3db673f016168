#include "game/ads/HouseAdCard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Modal.h"
#include "engine/ui/Text.h"
#include "game/ads/HouseAdContext.h"
#include "game/ads/HouseAdWidgets.h"

namespace volandra {

using namespace house_ads;

namespace {

/// The card's layout, in layout pixels: a column of title, text and button in the middle of a
/// 360 x 600 screen, scaled by the smaller of the real screen's ratios to it.
constexpr float kLayoutHeight = 600.0f;
constexpr float kTitleHeight = 44.0f;
constexpr float kTextHeight = 64.0f;
constexpr float kButtonHeight = 48.0f;
constexpr float kGapUnderTitle = 12.0f;
constexpr float kGapOverButton = 28.0f;
constexpr float kColumnHeight =
    kTitleHeight + kGapUnderTitle + kTextHeight + kGapOverButton + kButtonHeight;
/// The column's widest, layout pixels: on a wide screen the text keeps to a readable measure.
constexpr float kColumnWidth = 600.0f;

}  // namespace

HouseAdCard& HouseAdCard::show(engine::Scene& scene, Kind kind, const HouseAd& ad,
                               std::shared_ptr<HouseAdContext> context) {
    const std::string name = kind == Kind::Interstitial ? "HouseAdInterstitial" : "HouseAdVideo";
    engine::GameObject& root = scene.createObject(name);
    // The game goes on beneath the advert, scene loads included.
    scene.dontDestroyOnLoad(root);
    engine::Canvas& canvas = root.addComponent<engine::Canvas>();
    canvas.sortingOrder = kCardSortingOrder;
    HouseAdCard& card = root.addComponent<HouseAdCard>();
    // Every touch and key is the advert's until it closes; the back key closes it.
    HouseAdCard* owner = &card;
    root.addComponent<engine::Modal>().addBackListener([owner] { owner->back(); });
    card.kind_ = kind;
    card.ad_ = ad;
    card.context_ = context;
    card.shownAt_ = scene.time().realtimeSinceStartup;
    card.closeAfterSeconds_ = kind == Kind::Interstitial
                                  ? context->options.interstitialCloseDelaySeconds
                                  : context->options.videoCountdownSeconds;

    card.backdrop_ = &addWidget<engine::Image>(scene, root, name + "Backdrop");
    card.backdrop_->color = ad.background;
    // Touches on the card must not reach the game beneath.
    card.backdrop_->raycastTarget = true;
    card.title_ = &addLabel(scene, root, name + "Title", ad.title, ad.foreground, true);
    card.body_ = &addLabel(scene, root, name + "Text", ad.text, ad.foreground, false);
    card.marker_ = &addLabel(scene, root, name + "Marker", "Advertisement", ad.foreground, true);
    if (kind == Kind::Video)
        card.countdown_ = &addLabel(scene, root, name + "Countdown", "", ad.foreground, false);
    card.open_ = &addButton(scene, root, name + "Open", "Learn more", ad.foreground, ad.background);
    card.open_->addListener([context, url = ad.url] { context->open(url); });
    card.close_ = &addButton(scene, root, name + "Close", "Close", ad.foreground, ad.background);
    card.close_->addListener([owner] { owner->close(); });
    card.close_->gameObject().setActive(false);
    card.layout();
    return card;
}

double HouseAdCard::elapsed() const {
    return time().realtimeSinceStartup - shownAt_;
}

bool HouseAdCard::closeButtonShown() const {
    return close_ && close_->gameObject().activeSelf();
}

int HouseAdCard::countdownSeconds() const {
    if (kind_ != Kind::Video)
        return 0;
    // A small tolerance so that frames adding up to exactly the countdown end it.
    const double left = closeAfterSeconds_ - elapsed() - 1e-9;
    // Rounds up, so a 5-second countdown shows 5 at the start and still shows 1 with 0.2 seconds
    // left; 0 comes only at the end.
    return left > 0.0 ? static_cast<int>(std::ceil(left)) : 0;
}

void HouseAdCard::update() {
    // Uses the same tolerance as countdownSeconds(), so a video's button appears on the frame in
    // which its count reaches 0.
    if (!closeButtonShown() && elapsed() + 1e-9 >= closeAfterSeconds_)
        close_->gameObject().setActive(true);
    layout();
}

void HouseAdCard::close() {
    if (!gameObject().activeSelf())
        return;  // already going
    context_->record(kind_ == Kind::Interstitial ? "interstitial_close" : "video_close");
    gameObject().setActive(false);
    scene().destroy(gameObject());
}

void HouseAdCard::back() {
    // A video's countdown is the advert's own: the back key waits for it, as Close does.
    if (kind_ == Kind::Interstitial || closeButtonShown())
        close();
}

void HouseAdCard::layout() {
    const engine::Vec2 screen = screenSize(scene());
    // By width alone, a screen on its side would blow the column up past its height.
    const float s = std::min(screenScale(scene()), screen.y / kLayoutHeight);
    place(*backdrop_, engine::Vec2(0.5f), engine::Vec2(0.0f), screen);
    backdrop_->fullScreen = true;  // under the cut-outs too; its buttons keep clear of them
    const float columnWidth = std::min(screen.x * 0.9f, kColumnWidth * s);
    // The column from its top, centred on the screen's middle.
    float top = 0.5f * kColumnHeight;
    place(*title_, engine::Vec2(0.5f), engine::Vec2(0.0f, (top - 0.5f * kTitleHeight) * s),
          engine::Vec2(columnWidth, kTitleHeight * s));
    title_->fontSize = 30.0f * s;
    top -= kTitleHeight + kGapUnderTitle;
    place(*body_, engine::Vec2(0.5f), engine::Vec2(0.0f, (top - 0.5f * kTextHeight) * s),
          engine::Vec2(columnWidth, kTextHeight * s));
    body_->fontSize = 17.0f * s;
    top -= kTextHeight + kGapOverButton;
    place(*marker_, engine::Vec2(0.0f, 1.0f), engine::Vec2(72.0f * s, -32.0f * s),
          engine::Vec2(128.0f * s, 24.0f * s));
    marker_->fontSize = 15.0f * s;
    if (countdown_) {
        const int left = countdownSeconds();
        countdown_->text = left > 0 ? "Video ends in " + std::to_string(left) + " s" : "";
        place(*countdown_, engine::Vec2(0.0f, 1.0f), engine::Vec2(90.0f * s, -58.0f * s),
              engine::Vec2(160.0f * s, 24.0f * s));
        countdown_->fontSize = 15.0f * s;
    }
    place(*open_, engine::Vec2(0.5f), engine::Vec2(0.0f, (top - 0.5f * kButtonHeight) * s),
          engine::Vec2(220.0f * s, kButtonHeight * s));
    placeCaption(*open_, 20.0f * s);
    place(*close_, engine::Vec2(1.0f, 1.0f), engine::Vec2(-60.0f * s, -32.0f * s),
          engine::Vec2(96.0f * s, 40.0f * s));
    placeCaption(*close_, 18.0f * s);
    if (engine::Canvas* canvas = getComponent<engine::Canvas>())
        canvas->fitScreen();
}

}  // namespace volandra
