/*
 * Builds advert requests and implements a network that shows nothing: its banners and
 * interstitials count what is done with them and, when a trace is set, write it there as "ad"
 * events. The network creates the adverts, and each keeps a reference to it and updates its
 * counters, so the network must outlive them. initialize() comes before either create call.
 */
#include "engine/services/AdNetwork.h"

#include "engine/core/Assert.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {

nlohmann::json extrasJson(const AdRequest& request) {
    // Starts as an object, so that a request without extras is written as {} and not as null.
    nlohmann::json extras = nlohmann::json::object();
    for (const auto& [key, value] : request.extras())
        extras[key] = value;
    return extras;
}

}  // namespace

// --- Requests ----------------------------------------------------------------------------------

AdRequest::Builder& AdRequest::Builder::addExtra(const std::string& key, const std::string& value) {
    // A key added twice keeps its first place and takes the later value, so keys stay unique and
    // extra() has one match at most.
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
    // A missing key and one set to an empty string look the same to the caller.
    return "";
}

// --- Recording backend -------------------------------------------------------------------------

class RecordingBanner : public BannerView {
  public:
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
        // Only the first call counts. Letting the banner go without calling this leaves the count
        // and the trace as they were.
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
        // Takes the setting as it is at the time of loading; changing it later affects only
        // adverts loaded afterwards.
        loaded_ = network_.fillInterstitials;
    }
    // Nothing sets shown_ back, so an interstitial shows once: loading it again is counted, but it
    // does not become ready again.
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
    // Counted before the trace is looked at, so the counters work without one.
    counts_.initialized += 1;
    if (trace_)
        trace_->record("ad", {{"event", "init"}, {"app_id", appId}});
}

std::unique_ptr<BannerView> RecordingAdNetwork::createBanner(const std::string& adUnitId,
                                                             AdSize size, AdPosition position) {
    VOLANDRA_ASSERT(counts_.initialized > 0, "an advert banner made before the network is started");
    lastBannerSize_ = size;
    lastBannerPosition_ = position;
    return std::make_unique<RecordingBanner>(*this, adUnitId, size, position);
}

std::unique_ptr<InterstitialAd> RecordingAdNetwork::createInterstitial(
    const std::string& adUnitId) {
    VOLANDRA_ASSERT(counts_.initialized > 0, "an interstitial made before the network is started");
    return std::make_unique<RecordingInterstitial>(*this, adUnitId);
}

// `fields` is the caller's extra detail, taken by value and completed here; "event" and "unit"
// replace entries of the same name. A null `request`, as for a show or a destroy, leaves "extras"
// out altogether.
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

}  // namespace engine
