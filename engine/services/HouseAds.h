#pragma once
// The pieces of the house-ads backends (HouseAdNetwork, HouseVideoAds): the catalogue of house
// adverts, the background load that picks one, and the display that shows it (implemented above
// the services, where controls can be made: the game's cards).
//
// Catalogue text: blocks that start with a line "[ad]", then "key = value" lines; lines whose
// first non-blank character is '#' are comments. Keys: title, text, background and foreground
// ("#RRGGBB"), url (http or https only), non_personalised (1/0, true/false). An entry
// without a title or a url, or with a bad value, is left out with a message naming its line.

#include <cstdint>
#include <memory>
#include <optional>
#ifndef __EMSCRIPTEN__
#include <stop_token>
#endif
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Trace.h"

namespace engine {

class HouseAdDisplay;
class Log;
class OperatingSystem;
class Scene;
class Settings;
class Trace;

/// One house advert of the catalogue.
struct HouseAd {
    std::string title;
    std::string text;
    /// Card and banner colours, RGBA 0..1 as drawn (the ui's colour convention, as in rich text).
    Vec4 background{0.08f, 0.10f, 0.16f, 1.0f};
    Vec4 foreground{1.0f, 1.0f, 1.0f, 1.0f};
    /// Opened when the advert is tapped (http or https).
    std::string url;
    /// May be served to a request that asks for non-personalised adverts.
    bool nonPersonalised = false;
};

/// The catalogue's entries in file order.
class HouseAdCatalogue {
  public:
    struct Parsed;
    /// Reads catalogue text; problems are returned as messages, one per bad line or entry.
    static Parsed parse(const std::string& text);

    const std::vector<HouseAd>& entries() const { return entries_; }
    /// The `turn`-th fitting entry, going round: among all entries, or only the non-personalised
    /// ones when `nonPersonalisedOnly`. Nothing when none fits.
    std::optional<HouseAd> pick(bool nonPersonalisedOnly, std::uint64_t turn) const;

  private:
    std::vector<HouseAd> entries_;
};

struct HouseAdCatalogue::Parsed {
    HouseAdCatalogue catalogue;
    std::vector<std::string> problems;
};

/// Tuning of the house-ads backends.
struct HouseAdOptions {
    /// The catalogue's text, used when `cataloguePath` is empty.
    std::string catalogueText;
    /// A catalogue file read by each load instead of `catalogueText`, when set.
    std::string cataloguePath;
    /// Delay before a load completes, seconds of real time (a network's latency).
    double loadDelaySeconds = 1.0;
    /// Real time before an interstitial's close button appears, seconds.
    double interstitialCloseDelaySeconds = 2.0;
    /// Length of a video advert's countdown, seconds of real time.
    double videoCountdownSeconds = 5.0;
    /// The video service's placement name.
    std::string videoPlacement = "video";

    /// Options from the settings "ads.house_catalogue", "ads.house_load_delay" (seconds) and
    /// "ads.video_placement"; `catalogueText` is the catalogue shipped with the game. A setting
    /// that is not a number is logged and its default kept.
    static HouseAdOptions fromSettings(const Settings& settings, Log& log,
                                       std::string catalogueText);
};

/// What a house-ads backend shares with its handles: the scene to draw in and the services to
/// report through. Main thread only.
struct HouseAdContext {
    HouseAdOptions options;
    Log* log = nullptr;
    OperatingSystem* os = nullptr;
    Trace* trace = nullptr;
    /// What shows the adverts; none are shown without one.
    HouseAdDisplay* display = nullptr;
    Scene* scene = nullptr;
    /// The turn of the next load: successive requests go round the catalogue.
    std::uint64_t nextTurn = 0;

    /// Whether adverts can be shown now: a scene to show them in and a display to show them.
    bool canShow() const { return scene && display; }
    /// Opens an advert's address through the operating system, when there is one.
    void open(const std::string& url) const;
    /// Writes a trace event of kind "ad" with `event` and `fields` added, when tracing.
    void record(const std::string& event, nlohmann::json fields = nlohmann::json::object()) const;
};

/// The outcome of a load: the advert, or nothing (no fill) with a reason for the log.
struct HouseAdLoadResult {
    std::optional<HouseAd> ad;
    /// Why there is no advert, and any faults found in the catalogue, for the log.
    std::vector<std::string> problems;
};

/// One background load: after the delay, reads the catalogue and picks an entry. The thread is
/// owned here; cancel() (or destruction) stops it and waits for it. Completion is published
/// through a Pending, so the main thread sees a finished result or none at all.
class HouseAdLoad {
  public:
    HouseAdLoad() = default;
    HouseAdLoad(const HouseAdLoad&) = delete;
    HouseAdLoad& operator=(const HouseAdLoad&) = delete;
    ~HouseAdLoad() { cancel(); }

    /// Cancels any load under way and starts a new one.
    void start(HouseAdContext& context, bool nonPersonalisedOnly);
    /// Stops the load under way, if any; its result never arrives.
    void cancel();
    bool started() const { return started_; }
    bool ready() const { return started_ && pending_.ready(); }
    /// The result; meaningful once ready().
    const HouseAdLoadResult& result() const { return pending_.value(); }
    /// The advert, when the load has completed with one.
    const HouseAd* ad() const;
    /// Logs the load's problems once, after it completed.
    void reportProblem(Log& log);

  private:
    Pending<HouseAdLoadResult> pending_;
#ifdef __EMSCRIPTEN__
    /// Set when the page's timer of the load under way should deliver nothing.
    std::shared_ptr<std::atomic<bool>> cancelled_;
#else
    std::jthread thread_;
#endif
    bool started_ = false;
    bool problemReported_ = false;
};

/// Which full-screen house advert a card is.
enum class HouseAdCardKind { Interstitial, Video };

/// What puts the house adverts on the screen. The network and the video service decide what
/// shows and when; the display makes what the player sees out of controls (the game's cards,
/// game/ads), since the services sit below the user interface. Main thread only.
class HouseAdDisplay {
  public:
    virtual ~HouseAdDisplay() = default;
    /// Puts a banner of `sizeDp` density-independent pixels at the top or bottom edge of
    /// `scene`, showing `load`'s advert once the load completes and reporting through
    /// `context`. The component that shows it sets `*link` to itself and clears it when it goes,
    /// so that the banner's handle never touches a freed object.
    virtual void showBanner(Scene& scene, std::shared_ptr<HouseAdLoad> load,
                            std::shared_ptr<HouseAdContext> context, Vec2 sizeDp, bool atTop,
                            std::shared_ptr<Component*> link) = 0;
    /// Covers `scene` with `ad`, timed from this frame, over everything and kept across scene
    /// loads until closed.
    virtual void showCard(Scene& scene, HouseAdCardKind kind, const HouseAd& ad,
                          std::shared_ptr<HouseAdContext> context) = 0;
};

/// "#RRGGBB" as RGBA 0..1 (each channel over 255, opaque), or nothing when malformed.
std::optional<Vec4> parseHexColour(const std::string& text);

}  // namespace engine
