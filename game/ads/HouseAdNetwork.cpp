/*
 * Serves banners and interstitials through handles that share one context with the network.
 * initialize() keeps an application id of the right form, and each create call checks its unit id
 * against it, passing the verdict to the new handle. loadAd() on an accepted handle starts a
 * HouseAdLoad: a banner view hands the load to the banner on screen, while an interstitial keeps
 * it and is polled through isLoaded() before show(). Handles read the scene from the context at
 * each call, so setScene() also affects those already made.
 */
#include "game/ads/HouseAdNetwork.h"

#include <cctype>
#include <utility>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/ads/HouseAdBanner.h"
#include "game/ads/HouseAdCard.h"
#include "game/ads/HouseAdContext.h"
#include "game/ads/HouseAdLoad.h"

namespace volandra {

namespace {

nlohmann::json extrasJson(const engine::AdRequest& request) {
    nlohmann::json extras = nlohmann::json::object();
    for (const auto& [key, value] : request.extras())
        extras[key] = value;
    return extras;
}

// The length check comes first, so the loop never reads past the end of `text`.
bool allDigits(const std::string& text, std::size_t from, std::size_t count) {
    if (text.size() < from + count)
        return false;
    for (std::size_t i = from; i < from + count; ++i) {
        // std::isdigit is undefined for negative values, which a plain char above 127 can have;
        // hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

constexpr std::size_t kPublisherDigits = 16;
constexpr std::size_t kIdDigits = 10;

/// Whether `id` is prefix, 16 digits, `separator`, 10 digits, and nothing else.
bool hasIdForm(const std::string& id, char separator) {
    const std::string prefix = HouseAdNetwork::kPublisherPrefix;
    const std::size_t separatorAt = prefix.size() + kPublisherDigits;
    // With the 10-character prefix the separator sits at index 26 and the whole id is 37
    // characters long. The size test must stay first, as it keeps id[separatorAt] in range.
    return id.size() == separatorAt + 1 + kIdDigits && id.rfind(prefix, 0) == 0 &&
           allDigits(id, prefix.size(), kPublisherDigits) && id[separatorAt] == separator &&
           allDigits(id, separatorAt + 1, kIdDigits);
}

/// The publisher part of a well-formed id: prefix and publisher number.
std::string publisherOf(const std::string& id) {
    // Cuts the first 26 characters, which only mean a publisher once hasIdForm() has accepted the
    // id.
    return id.substr(0, std::string(HouseAdNetwork::kPublisherPrefix).size() + kPublisherDigits);
}

// A banner handle that can be loaded repeatedly until destroy(). It reaches its banner only
// through slot_, which the banner clears when its object goes, so the handle never follows a
// dangling pointer.
class HouseBannerView : public engine::BannerView {
  public:
    HouseBannerView(std::shared_ptr<HouseAdContext> context, std::string adUnitId,
                    engine::AdSize size, engine::AdPosition position, bool accepted)
        : context_(std::move(context)),
          adUnitId_(std::move(adUnitId)),
          size_(size),
          position_(position),
          accepted_(accepted) {}
    // Dropping the handle takes the banner down too, but without the "banner_destroy" event that
    // destroy() records.
    ~HouseBannerView() override { removeFromScreen(); }

    void loadAd(const engine::AdRequest& request) override {
        // Recorded before the checks, so the trace also shows loads that are refused.
        context_->record("banner_load", {{"unit", adUnitId_}, {"extras", extrasJson(request)}});
        if (!accepted_ || destroyed_)
            return;
        if (!context_->canShow()) {
            context_->log->warning("house ads: no scene to show the banner in");
            return;
        }
        // The old banner goes before the new load has a result, so a load that finds no advert
        // still leaves the old one gone.
        removeFromScreen();
        auto load = std::make_shared<HouseAdLoad>();
        load->start(*context_, request.nonPersonalised());
        HouseAdBanner::show(
            *context_->scene, std::move(load), context_,
            engine::Vec2(static_cast<float>(size_.width), static_cast<float>(size_.height)),
            position_ == engine::AdPosition::Top, slot_);
    }

    void destroy() override {
        if (destroyed_)
            return;
        // Final: later loads are ignored and a second destroy() records nothing.
        destroyed_ = true;
        removeFromScreen();
        context_->record("banner_destroy", {{"unit", adUnitId_}});
    }

  private:
    void removeFromScreen() {
        HouseAdBanner* banner = slot_->banner;
        if (!banner)
            return;
        // Cleared before the object is destroyed, so a further call in the same frame finds no
        // banner and does not destroy it twice.
        slot_->banner = nullptr;
        engine::GameObject& object = banner->gameObject();
        // Off the screen in this very frame; its memory goes at the end of the frame.
        object.setActive(false);
        object.scene().destroy(object);
    }

    std::shared_ptr<HouseAdContext> context_;
    std::string adUnitId_;
    engine::AdSize size_;
    engine::AdPosition position_;
    // Fixed when the handle is made; when false, loads are traced but never started.
    bool accepted_;
    bool destroyed_ = false;
    /// The banner on screen, cleared by it when its object goes.
    std::shared_ptr<HouseAdBannerSlot> slot_ = std::make_shared<HouseAdBannerSlot>();
};

// A handle good for one showing: loadAd() may be repeated until show() succeeds, and after that it
// neither loads nor reports itself loaded.
class HouseInterstitial : public engine::InterstitialAd {
  public:
    HouseInterstitial(std::shared_ptr<HouseAdContext> context, std::string adUnitId, bool accepted)
        : context_(std::move(context)), adUnitId_(std::move(adUnitId)), accepted_(accepted) {}

    void loadAd(const engine::AdRequest& request) override {
        context_->record("interstitial_load",
                         {{"unit", adUnitId_}, {"extras", extrasJson(request)}});
        if (!accepted_ || shown_)
            return;
        load_.start(*context_, request.nonPersonalised());
    }

    bool isLoaded() const override {
        // Done before the other checks, so a failed load is logged even while there is no scene.
        load_.reportProblem(*context_->log);
        return !shown_ && context_->canShow() && load_.ad();
    }

    void show() override {
        // isLoaded() also guarantees the scene and the advert that are dereferenced below.
        if (!isLoaded())
            return;
        shown_ = true;
        HouseAdCard::show(*context_->scene, HouseAdCard::Kind::Interstitial, *load_.ad(), context_);
        // load_ is not restarted by show(), so ad() still gives the advert just shown.
        context_->record("interstitial_show", {{"unit", adUnitId_}, {"title", load_.ad()->title}});
    }

  private:
    std::shared_ptr<HouseAdContext> context_;
    std::string adUnitId_;
    bool accepted_;
    bool shown_ = false;
    // Polling may log the load's problems, which is not a change the caller can see.
    mutable HouseAdLoad load_;
};

}  // namespace

HouseAdNetwork::HouseAdNetwork(HouseAdOptions options, engine::Log& log,
                               engine::OperatingSystem* os, engine::Trace* trace)
    : context_(std::make_shared<HouseAdContext>(
          HouseAdContext{.options = std::move(options), .log = &log, .os = os, .trace = trace})) {}

// Handles may outlive the network (they share its context), but none may outlive the scene.
HouseAdNetwork::~HouseAdNetwork() = default;

void HouseAdNetwork::setScene(engine::Scene* scene) {
    context_->scene = scene;
}

bool HouseAdNetwork::isValidAppId(const std::string& appId) {
    return hasIdForm(appId, '~');
}

bool HouseAdNetwork::isValidAdUnitId(const std::string& adUnitId) {
    return hasIdForm(adUnitId, '/');
}

void HouseAdNetwork::initialize(const std::string& appId) {
    // Set even when the id is refused: the create calls then pass their assertion and return
    // handles that serve nothing.
    initialized_ = true;
    context_->record("init", {{"app_id", appId}});
    if (!isValidAppId(appId)) {
        // A refused id also drops one accepted earlier, so units made from now on are refused.
        appId_.clear();
        context_->log->error("house ads: the application id \"" + appId + "\" is not " +
                             kPublisherPrefix + "<16 digits>~<10 digits>; no adverts");
        return;
    }
    appId_ = appId;
}

// The checks run in this order because publisherOf() needs both ids to be well formed; appId_ is
// either empty or valid. The first failure is the one logged, with `kind` naming the sort of
// advert.
bool HouseAdNetwork::acceptsAdUnit(const std::string& adUnitId, const char* kind) {
    if (appId_.empty()) {
        context_->log->error(std::string("house ads: ") + kind +
                             " made without a valid application id; not served");
        return false;
    }
    if (!isValidAdUnitId(adUnitId)) {
        context_->log->error(std::string("house ads: the ") + kind + " unit id \"" + adUnitId +
                             "\" is not " + kPublisherPrefix +
                             "<16 digits>/<10 digits>; not served");
        return false;
    }
    if (publisherOf(adUnitId) != publisherOf(appId_)) {
        context_->log->error(std::string("house ads: the ") + kind + " unit id \"" + adUnitId +
                             "\" belongs to another publisher than the application; not served");
        return false;
    }
    return true;
}

std::unique_ptr<engine::BannerView> HouseAdNetwork::createBanner(const std::string& adUnitId,
                                                                 engine::AdSize size,
                                                                 engine::AdPosition position) {
    VOLANDRA_ASSERT(initialized_, "an advert banner made before the network is started");
    // The verdict is not revisited: a later initialize() changes nothing for handles already made.
    const bool accepted = acceptsAdUnit(adUnitId, "banner");
    // A refused unit still yields a handle, not null, so callers need no special case.
    return std::make_unique<HouseBannerView>(context_, adUnitId, size, position, accepted);
}

std::unique_ptr<engine::InterstitialAd> HouseAdNetwork::createInterstitial(
    const std::string& adUnitId) {
    VOLANDRA_ASSERT(initialized_, "an interstitial made before the network is started");
    const bool accepted = acceptsAdUnit(adUnitId, "interstitial");
    return std::make_unique<HouseInterstitial>(context_, adUnitId, accepted);
}

}  // namespace volandra
