/*
 * Provides two advert backends behind the same banner and interstitial interfaces. The recording
 * one counts and traces calls and shows nothing. The house one checks ids, loads adverts and hands
 * them to a display that puts them in the scene. In both, the network makes a handle and the
 * caller then loads and shows or destroys through it. House handles share a context with their
 * network, and initialize() has to succeed before they are made, because acceptance is settled at
 * creation.
 */
#include "engine/services/AdNetwork.h"

#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/services/Settings.h"

namespace engine {

namespace {

nlohmann::json extrasJson(const AdRequest& request) {
    nlohmann::json extras = nlohmann::json::object();
    for (const auto& [key, value] : request.extras())
        extras[key] = value;
    return extras;
}

// The length test comes first, so the loop cannot read past the end of a short text.
bool allDigits(const std::string& text, std::size_t from, std::size_t count) {
    if (text.size() < from + count)
        return false;
    for (std::size_t i = from; i < from + count; ++i) {
        // The cast matters: isdigit is undefined for negative char values, which non-ASCII bytes
        // can be.
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

constexpr std::size_t kPublisherDigits = 16;
constexpr std::size_t kIdDigits = 10;

/// Whether `id` is prefix, 16 digits, `separator`, 10 digits, and nothing else.
bool hasIdForm(const std::string& id, char separator) {
    // The exact length, prefix + 16 + 1 + 10, is tested first, which makes the later index of the
    // separator valid.
    const std::string prefix = HouseAdNetwork::kPublisherPrefix;
    const std::size_t separatorAt = prefix.size() + kPublisherDigits;
    return id.size() == separatorAt + 1 + kIdDigits && id.rfind(prefix, 0) == 0 &&
           allDigits(id, prefix.size(), kPublisherDigits) && id[separatorAt] == separator &&
           allDigits(id, separatorAt + 1, kIdDigits);
}

/// The publisher part of a well-formed id: prefix and publisher number.
std::string publisherOf(const std::string& id) {
    // Cuts just before the separator, so an application id with '~' and a unit id with '/' can be
    // compared directly. Both must already have passed hasIdForm.
    return id.substr(0, std::string(HouseAdNetwork::kPublisherPrefix).size() + kPublisherDigits);
}

}  // namespace

// --- Requests ----------------------------------------------------------------------------------

AdRequest::Builder& AdRequest::Builder::addExtra(const std::string& key, const std::string& value) {
    // Setting a key again replaces its value in place, so the builder holds each key once and
    // keeps the order of first use.
    for (auto& [existingKey, existingValue] : extras_) {
        if (existingKey == key) {
            existingValue = value;
            return *this;
        }
    }
    extras_.emplace_back(key, value);
    return *this;
}

std::string AdRequest::extra(const std::string& key) const {
    for (const auto& [existingKey, value] : extras_) {
        if (existingKey == key)
            return value;
    }
    // A missing key and a key with an empty value look the same to the caller.
    return "";
}

// --- Recording backend -------------------------------------------------------------------------

class RecordingBanner : public BannerView {
  public:
    // Keeps a plain reference to the network, so the network has to outlive the handle.
    RecordingBanner(RecordingAdNetwork& network, std::string adUnitId, AdSize size,
                    AdPosition position)
        : network_(network), adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}

    void loadAd(const AdRequest& request) override {
        network_.counts_.bannersLoaded += 1;
        network_.lastBannerRequest_ = request;
        network_.record("banner_load", adUnitId_, &request,
                        {{"width", size_.width},
                         {"height", size_.height},
                         {"position", position_ == AdPosition::Top ? "top" : "bottom"}});
    }
    void destroy() override {
        // Repeated calls are ignored, so one banner counts as destroyed at most once.
        if (destroyed_)
            return;
        destroyed_ = true;
        network_.counts_.bannersDestroyed += 1;
        network_.record("banner_destroy", adUnitId_, nullptr);
    }

  private:
    RecordingAdNetwork& network_;
    std::string adUnitId_;
    AdSize size_;
    AdPosition position_;
    bool destroyed_ = false;
};

class RecordingInterstitial : public InterstitialAd {
  public:
    RecordingInterstitial(RecordingAdNetwork& network, std::string adUnitId)
        : network_(network), adUnitId_(std::move(adUnitId)) {}

    void loadAd(const AdRequest& request) override {
        network_.counts_.interstitialsLoaded += 1;
        network_.lastInterstitialRequest_ = request;
        network_.record("interstitial_load", adUnitId_, &request);
        // The fill setting is sampled at load time; changing it later affects this advert only
        // through another loadAd().
        loaded_ = network_.fillInterstitials;
    }
    // One showing uses the advert up. Loading it again is still counted and traced, but it never
    // reports loaded after that.
    bool isLoaded() const override { return loaded_ && !shown_; }
    void show() override {
        if (!isLoaded())
            return;
        shown_ = true;
        network_.counts_.interstitialsShown += 1;
        network_.record("interstitial_show", adUnitId_, nullptr);
    }

  private:
    RecordingAdNetwork& network_;
    std::string adUnitId_;
    bool loaded_ = false;
    bool shown_ = false;
};

void RecordingAdNetwork::initialize(const std::string& appId) {
    appId_ = appId;
    counts_.initialized += 1;
    if (trace_)
        trace_->record("ad", {{"event", "init"}, {"app_id", appId}});
}

std::unique_ptr<BannerView> RecordingAdNetwork::createBanner(const std::string& adUnitId,
                                                             AdSize size, AdPosition position) {
    // The size and position are noted when the banner is made, not when it loads.
    lastBannerSize_ = size;
    lastBannerPosition_ = position;
    return std::make_unique<RecordingBanner>(*this, adUnitId, size, position);
}

std::unique_ptr<InterstitialAd> RecordingAdNetwork::createInterstitial(
    const std::string& adUnitId) {
    return std::make_unique<RecordingInterstitial>(*this, adUnitId);
}

// The request is null for events that carry no extras, and the "extras" field is then left out.
// The event and unit names are written last, over any fields of the same name.
void RecordingAdNetwork::record(const std::string& event, const std::string& adUnitId,
                                const AdRequest* request, nlohmann::json fields) {
    if (!trace_)
        return;
    fields["event"] = event;
    fields["unit"] = adUnitId;
    if (request)
        fields["extras"] = extrasJson(*request);
    trace_->record("ad", std::move(fields));
}

// --- House-ads backend -------------------------------------------------------------------------

namespace {

class HouseBannerView : public BannerView {
  public:
    // A refused unit still gets a handle, so callers need no null check; it records its calls but
    // puts nothing on screen.
    HouseBannerView(std::shared_ptr<HouseAdContext> context, std::string adUnitId, AdSize size,
                    AdPosition position, bool accepted)
        : context_(std::move(context)),
          adUnitId_(std::move(adUnitId)),
          size_(size),
          position_(position),
          accepted_(accepted) {}
    // Dropping the handle takes the banner off the screen without recording a "banner_destroy"
    // event.
    ~HouseBannerView() override { removeFromScreen(); }

    void loadAd(const AdRequest& request) override {
        // Recorded before the checks, so the trace also holds loads that are refused or come after
        // destroy().
        context_->record("banner_load", {{"unit", adUnitId_}, {"extras", extrasJson(request)}});
        if (!accepted_ || destroyed_)
            return;
        if (!context_->canShow()) {
            context_->log->warning("house ads: no scene to show the banner in");
            return;
        }
        // The old banner goes before the new one is shown. Both use the same link_, so the old one
        // could no longer be reached once link_ pointed at its successor.
        removeFromScreen();
        // Held by shared pointer because the load is handed on to the display and goes on being
        // used after this call returns.
        auto load = std::make_shared<HouseAdLoad>();
        load->start(*context_, request.nonPersonalised());
        context_->display->showBanner(
            *context_->scene, std::move(load), context_,
            Vec2(static_cast<float>(size_.width), static_cast<float>(size_.height)),
            position_ == AdPosition::Top, link_);
    }

    void destroy() override {
        if (destroyed_)
            return;
        destroyed_ = true;
        removeFromScreen();
        context_->record("banner_destroy", {{"unit", adUnitId_}});
    }

  private:
    void removeFromScreen() {
        // Null when nothing has been shown or when the banner's object has already gone, for
        // instance with its scene, so a dead component is not touched.
        Component* banner = *link_;
        if (!banner)
            return;
        *link_ = nullptr;
        // The link was cleared first, so a second call finds nothing left to remove.
        GameObject& object = banner->gameObject();
        // Off the screen in this very frame; its memory goes at the end of the frame.
        object.setActive(false);
        object.scene().destroy(object);
    }

    std::shared_ptr<HouseAdContext> context_;
    std::string adUnitId_;
    AdSize size_;
    AdPosition position_;
    bool accepted_;
    bool destroyed_ = false;
    /// The banner component on screen, cleared by it when its object goes.
    std::shared_ptr<Component*> link_ = std::make_shared<Component*>(nullptr);
};

class HouseInterstitial : public InterstitialAd {
  public:
    HouseInterstitial(std::shared_ptr<HouseAdContext> context, std::string adUnitId, bool accepted)
        : context_(std::move(context)), adUnitId_(std::move(adUnitId)), accepted_(accepted) {}

    void loadAd(const AdRequest& request) override {
        context_->record("interstitial_load",
                         {{"unit", adUnitId_}, {"extras", extrasJson(request)}});
        // Once shown, a handle is spent: later loads are recorded but start nothing, and another
        // advert needs a new handle.
        if (!accepted_ || shown_)
            return;
        load_.start(*context_, request.nonPersonalised());
    }

    // Meant to be polled. The answer can change either way between calls, since it depends on the
    // load's progress and on whether the context can show anything at that moment.
    bool isLoaded() const override {
        load_.reportProblem(*context_->log);
        return !shown_ && context_->canShow() && load_.ad();
    }

    void show() override {
        // This check is also what makes it valid to dereference the scene and the advert below.
        if (!isLoaded())
            return;
        // Set before the card goes up, so isLoaded() is false from here on and a repeated show()
        // does nothing.
        shown_ = true;
        context_->display->showCard(*context_->scene, HouseAdCardKind::Interstitial, *load_.ad(),
                                    context_);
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

// The context keeps bare pointers to the log, system, trace and display, so these have to outlive
// the network and every handle it made.
HouseAdNetwork::HouseAdNetwork(HouseAdOptions options, Log& log, OperatingSystem* os, Trace* trace,
                               HouseAdDisplay* display)
    : context_(std::make_shared<HouseAdContext>(HouseAdContext{.options = std::move(options),
                                                               .log = &log,
                                                               .os = os,
                                                               .trace = trace,
                                                               .display = display})) {}

// Handles may outlive the network (they share its context), but none may outlive the scene.
HouseAdNetwork::~HouseAdNetwork() = default;

bool HouseAdNetwork::isValidAppId(const std::string& appId) {
    return hasIdForm(appId, '~');
}

bool HouseAdNetwork::isValidAdUnitId(const std::string& adUnitId) {
    return hasIdForm(adUnitId, '/');
}

void HouseAdNetwork::initialize(const std::string& appId) {
    context_->record("init", {{"app_id", appId}});
    if (!isValidAppId(appId)) {
        // An empty appId_ is the mark that acceptsAdUnit tests. A bad id therefore also cancels an
        // earlier good one, for units made from now on.
        appId_.clear();
        context_->log->error("house ads: the application id \"" + appId + "\" is not " +
                             kPublisherPrefix + "<16 digits>~<10 digits>; no adverts");
        return;
    }
    appId_ = appId;
}

// The order of the checks matters: publisherOf needs two well-formed ids, so the publishers are
// compared only after both forms are known to be right. Each refusal logs its own reason.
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
    // The application and the unit must share the prefix and the 16-digit publisher number; their
    // last 10 digits are free to differ.
    if (publisherOf(adUnitId) != publisherOf(appId_)) {
        context_->log->error(std::string("house ads: the ") + kind + " unit id \"" + adUnitId +
                             "\" belongs to another publisher than the application; not served");
        return false;
    }
    return true;
}

std::unique_ptr<BannerView> HouseAdNetwork::createBanner(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) {
    // Decided once and stored in the handle. A banner made before a successful initialize() stays
    // refused even if that call comes later.
    const bool accepted = acceptsAdUnit(adUnitId, "banner");
    return std::make_unique<HouseBannerView>(context_, adUnitId, size, position, accepted);
}

std::unique_ptr<InterstitialAd> HouseAdNetwork::createInterstitial(const std::string& adUnitId) {
    const bool accepted = acceptsAdUnit(adUnitId, "interstitial");
    return std::make_unique<HouseInterstitial>(context_, adUnitId, accepted);
}

std::unique_ptr<HouseAdNetwork> makeHouseAdNetwork(const Settings& settings, Log& log, Trace* trace,
                                                   OperatingSystem* os, std::string catalogueText,
                                                   HouseAdDisplay* display) {
    // Options are built from the settings here, once, and the catalogue text is moved into them.
    // The constructor takes os before trace, the reverse of this function's parameters.
    return std::make_unique<HouseAdNetwork>(
        HouseAdOptions::fromSettings(settings, log, std::move(catalogueText)), log, os, trace,
        display);
}

}  // namespace engine
