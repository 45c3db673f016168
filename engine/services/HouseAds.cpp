#include "engine/services/HouseAds.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/services/ConfigText.h"
#include "engine/services/OperatingSystem.h"
#include "engine/services/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// Drawn above the game's own overlays; the full-screen cards above the banner.
constexpr int kBannerSortingOrder = 900;
constexpr int kCardSortingOrder = 1000;
// Layouts are made for a screen 360 density-independent pixels wide and scaled to the real one.
constexpr float kLayoutWidthDp = 360.0f;

/// Only web addresses leave the game: a catalogue edited by hand must not open files or apps.
bool isWebAddress(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!scheme || url.size() <= 8)
        return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

std::optional<bool> parseFlag(const std::string& value) {
    if (value == "1" || value == "true" || value == "yes")
        return true;
    if (value == "0" || value == "false" || value == "no")
        return false;
    return std::nullopt;
}

float screenScale(const Scene& scene) {
    return static_cast<float>(scene.screen().width) / kLayoutWidthDp;
}

Vec2 screenSize(const Scene& scene) {
    return Vec2(static_cast<float>(scene.screen().width),
                static_cast<float>(scene.screen().height));
}

template <typename W>
W& addWidget(Scene& scene, GameObject& parent, const std::string& name) {
    GameObject& object = scene.createObject(name, &parent.transform());
    W& widget = object.addComponent<W>();
    widget.anchored = true;
    return widget;
}

/// Places `widget` at `anchor` (fractions of the screen) plus `offset` pixels, `size` pixels.
void place(Widget& widget, Vec2 anchor, Vec2 offset, Vec2 size) {
    widget.anchor = anchor;
    widget.anchorOffset = offset;
    widget.size = size;
}

Text& addLabel(Scene& scene, GameObject& parent, const std::string& name, const std::string& text,
               Vec4 colour, bool bold) {
    Text& label = addWidget<Text>(scene, parent, name);
    label.text = text;
    label.color = colour;
    label.bold = bold;
    return label;
}

Button& addButton(Scene& scene, GameObject& parent, const std::string& name,
                  const std::string& caption, Vec4 face, Vec4 captionColour) {
    Button& button = addWidget<Button>(scene, parent, name);
    button.color = face;
    if (!caption.empty())
        addLabel(scene, button.gameObject(), name + "Caption", caption, captionColour, true);
    return button;
}

/// Sizes a button's caption to its face.
void placeCaption(Button& button, float fontSize) {
    if (Text* caption = button.gameObject().getComponentInChildren<Text>(true)) {
        place(*caption, button.anchor, button.anchorOffset, button.size);
        caption->fontSize = fontSize;
    }
}

void openAddress(const HouseAdContext& context, const HouseAd& ad) {
    if (context.os && !ad.url.empty())
        context.os->openUrl(ad.url);
}

}  // namespace

// --- Colours and catalogue -------------------------------------------------------------------

std::optional<Vec4> parseHexColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    float channels[3];
    for (int i = 0; i < 3; ++i) {
        const std::string pair = text.substr(1 + 2 * i, 2);
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return std::nullopt;
        channels[i] = static_cast<float>(std::stoi(pair, nullptr, 16)) / 255.0f;
    }
    return Vec4(channels[0], channels[1], channels[2], 1.0f);
}

HouseAdCatalogue::Parsed HouseAdCatalogue::parse(const std::string& text) {
    Parsed out;
    std::optional<HouseAd> current;
    int entryLine = 0;
    bool entryBad = false;
    auto finish = [&] {
        if (!current)
            return;
        const std::string where = "house ads line " + std::to_string(entryLine) + ": ";
        if (entryBad)
            out.problems.push_back(where + "advert left out because of the faults above");
        else if (current->title.empty())
            out.problems.push_back(where + "advert without a title left out");
        else if (current->url.empty())
            out.problems.push_back(where + "advert without a url left out");
        else
            out.catalogue.entries_.push_back(std::move(*current));
        current.reset();
    };

    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string content = trim(line);
        if (content.empty() || content[0] == '#')
            continue;
        const std::string where = "house ads line " + std::to_string(number) + ": ";
        if (content == "[ad]") {
            finish();
            current = HouseAd{};
            entryLine = number;
            entryBad = false;
            continue;
        }
        const auto equals = content.find('=');
        if (equals == std::string::npos) {
            out.problems.push_back(where + "expected [ad] or key = value");
            continue;
        }
        if (!current) {
            out.problems.push_back(where + "key outside an [ad] block");
            continue;
        }
        const std::string key = trim(content.substr(0, equals));
        const std::string value = trim(content.substr(equals + 1));
        if (key == "title") {
            current->title = value;
        } else if (key == "text") {
            current->text = value;
        } else if (key == "background" || key == "foreground") {
            const auto colour = parseHexColour(value);
            if (!colour) {
                out.problems.push_back(where + key + " is not a #RRGGBB colour");
                entryBad = true;
            } else {
                (key == "background" ? current->background : current->foreground) = *colour;
            }
        } else if (key == "url") {
            if (!isWebAddress(value)) {
                out.problems.push_back(where + "url is not an http or https address");
                entryBad = true;
            } else {
                current->url = value;
            }
        } else if (key == "non_personalised") {
            const auto flag = parseFlag(value);
            if (!flag) {
                out.problems.push_back(where + "non_personalised is not 1 or 0");
                entryBad = true;
            } else {
                current->nonPersonalised = *flag;
            }
        } else {
            out.problems.push_back(where + "unknown key " + key);
        }
    }
    finish();
    return out;
}

std::optional<HouseAd> HouseAdCatalogue::pick(bool nonPersonalisedOnly, std::uint64_t turn) const {
    std::vector<const HouseAd*> fitting;
    for (const HouseAd& ad : entries_) {
        if (!nonPersonalisedOnly || ad.nonPersonalised)
            fitting.push_back(&ad);
    }
    if (fitting.empty())
        return std::nullopt;
    return *fitting[turn % fitting.size()];
}

HouseAdOptions HouseAdOptions::fromSettings(const Settings& settings, Log& log,
                                            std::string catalogueText) {
    HouseAdOptions options;
    options.catalogueText = std::move(catalogueText);
    options.cataloguePath = settings.get("ads.house_catalogue");
    options.videoPlacement = settings.get("ads.video_placement", options.videoPlacement);
    if (const auto delay = settings.find("ads.house_load_delay")) {
        try {
            std::size_t used = 0;
            const double seconds = std::stod(*delay, &used);
            if (used != delay->size() || !std::isfinite(seconds) || seconds < 0.0 || seconds > 60.0)
                throw std::invalid_argument("range");
            options.loadDelaySeconds = seconds;
        } catch (const std::exception&) {
            log.warning("ads.house_load_delay is not a number of seconds from 0 to 60: " + *delay);
        }
    }
    return options;
}

void HouseAdContext::record(const std::string& event, nlohmann::json fields) const {
    if (!trace)
        return;
    fields["event"] = event;
    trace->record("ad", std::move(fields));
}

// --- Background load ---------------------------------------------------------------------------

void HouseAdLoad::start(HouseAdContext& context, bool nonPersonalisedOnly) {
    cancel();
    pending_ = Pending<HouseAdLoadResult>();
    started_ = true;
    problemReported_ = false;
    // The turn is taken here, in request order, so that which advert a request gets does not
    // depend on which background load happens to finish first.
    const std::uint64_t turn = context.nextTurn++;
    thread_ = std::jthread([pending = pending_, text = context.options.catalogueText,
                            path = context.options.cataloguePath,
                            delay = context.options.loadDelaySeconds, turn,
                            nonPersonalisedOnly](std::stop_token stop) {
        // The network's latency; a cancel wakes the wait at once.
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        wake.wait_for(lock, stop, std::chrono::duration<double>(delay), [] { return false; });
        if (stop.stop_requested())
            return;

        HouseAdLoadResult result;
        std::string source = text;
        if (!path.empty()) {
            std::ifstream in(path);
            if (!in) {
                result.problems.push_back("house ads: cannot read the catalogue " + path);
                pending.complete(std::move(result));
                return;
            }
            std::ostringstream content;
            content << in.rdbuf();
            source = content.str();
        }
        auto parsed = HouseAdCatalogue::parse(source);
        result.problems = std::move(parsed.problems);
        result.ad = parsed.catalogue.pick(nonPersonalisedOnly, turn);
        if (!result.ad) {
            result.problems.push_back(nonPersonalisedOnly
                                          ? "house ads: no non-personalised advert to serve"
                                          : "house ads: no advert to serve");
        }
        pending.complete(std::move(result));
    });
}

void HouseAdLoad::cancel() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    started_ = false;
}

const HouseAd* HouseAdLoad::ad() const {
    if (!ready() || !result().ad)
        return nullptr;
    return &*result().ad;
}

void HouseAdLoad::reportProblem(Log& log) {
    if (!ready() || problemReported_)
        return;
    problemReported_ = true;
    for (const std::string& problem : result().problems)
        log.warning(problem);
}

// --- Banner ------------------------------------------------------------------------------------

HouseAdBanner::~HouseAdBanner() {
    if (link_ && *link_ == this)
        *link_ = nullptr;
}

void HouseAdBanner::bind(std::shared_ptr<HouseAdLoad> load, std::shared_ptr<HouseAdContext> context,
                         std::shared_ptr<HouseAdBanner*> link) {
    load_ = std::move(load);
    context_ = std::move(context);
    link_ = std::move(link);
    *link_ = this;
}

void HouseAdBanner::update() {
    if (!built_ && load_ && load_->ready()) {
        load_->reportProblem(log());
        if (const HouseAd* ad = load_->ad())
            build(*ad);
    }
    if (built_)
        layout();
}

void HouseAdBanner::build(const HouseAd& ad) {
    ad_ = ad;
    built_ = true;
    Scene& world = scene();
    if (Canvas* canvas = getComponent<Canvas>())
        canvas->sortingOrder = kBannerSortingOrder;
    button_ = &addButton(world, gameObject(), "HouseAdBanner", "", ad.background, ad.foreground);
    // The labels are siblings drawn over the button, so that it keeps no caption of its own.
    title_ = &addLabel(world, gameObject(), "HouseAdBannerTitle", ad.title, ad.foreground, true);
    body_ = &addLabel(world, gameObject(), "HouseAdBannerText", ad.text, ad.foreground, false);
    // Players must be able to tell an advert from the game's own messages.
    marker_ = &addLabel(world, gameObject(), "HouseAdBannerMarker", "Ad", ad.foreground, true);
    auto context = context_;
    button_->addListener([context, url = ad.url] {
        HouseAd target;
        target.url = url;
        openAddress(*context, target);
    });
    layout();
}

void HouseAdBanner::layout() {
    const float scale = screenScale(scene());
    const Vec2 size = sizeDp * scale;
    const float edge = atTop ? 1.0f : 0.0f;
    const float inward = atTop ? -1.0f : 1.0f;
    const Vec2 anchor(0.5f, edge);
    place(*button_, anchor, Vec2(0.0f, inward * size.y * 0.5f), size);
    // Title over the upper part of the strip, text under it.
    const float titleFrom = atTop ? size.y * 0.32f : size.y * 0.68f;
    const float bodyFrom = atTop ? size.y * 0.74f : size.y * 0.28f;
    place(*title_, anchor, Vec2(0.0f, inward * titleFrom), Vec2(size.x * 0.94f, size.y * 0.44f));
    title_->fontSize = size.y * 0.36f;
    place(*body_, anchor, Vec2(0.0f, inward * bodyFrom), Vec2(size.x * 0.94f, size.y * 0.34f));
    body_->fontSize = size.y * 0.26f;
    // A small tag in the strip's corner on the screen's side, clear of the centred title.
    const Vec2 markerSize(size.y * 0.5f, size.y * 0.3f);
    place(*marker_, anchor,
          Vec2(-size.x * 0.5f + markerSize.x * 0.6f, inward * (size.y - markerSize.y * 0.7f)),
          markerSize);
    marker_->fontSize = size.y * 0.22f;
    if (Canvas* canvas = getComponent<Canvas>())
        canvas->fitScreen();
}

// --- Full-screen card ----------------------------------------------------------------------------

HouseAdCard& HouseAdCard::show(Scene& scene, Kind kind, const HouseAd& ad,
                               std::shared_ptr<HouseAdContext> context) {
    const std::string name = kind == Kind::Interstitial ? "HouseAdInterstitial" : "HouseAdVideo";
    GameObject& root = scene.createObject(name);
    // The game goes on beneath the advert, scene loads included.
    scene.dontDestroyOnLoad(root);
    Canvas& canvas = root.addComponent<Canvas>();
    canvas.sortingOrder = kCardSortingOrder;
    HouseAdCard& card = root.addComponent<HouseAdCard>();
    card.kind_ = kind;
    card.ad_ = ad;
    card.context_ = context;
    card.shownAt_ = scene.time().realtimeSinceStartup;
    card.closeAfterSeconds_ = kind == Kind::Interstitial
                                  ? context->options.interstitialCloseDelaySeconds
                                  : context->options.videoCountdownSeconds;

    card.backdrop_ = &addWidget<Image>(scene, root, name + "Backdrop");
    card.backdrop_->color = ad.background;
    // Touches on the card must not reach the game beneath.
    card.backdrop_->raycastTarget = true;
    card.title_ = &addLabel(scene, root, name + "Title", ad.title, ad.foreground, true);
    card.body_ = &addLabel(scene, root, name + "Text", ad.text, ad.foreground, false);
    card.marker_ = &addLabel(scene, root, name + "Marker", "Advertisement", ad.foreground, true);
    if (kind == Kind::Video)
        card.countdown_ = &addLabel(scene, root, name + "Countdown", "", ad.foreground, false);
    card.open_ = &addButton(scene, root, name + "Open", "Learn more", ad.foreground, ad.background);
    card.open_->addListener([context, url = ad.url] {
        HouseAd target;
        target.url = url;
        openAddress(*context, target);
    });
    card.close_ = &addButton(scene, root, name + "Close", "Close", ad.foreground, ad.background);
    HouseAdCard* self = &card;
    card.close_->addListener([self] { self->close(); });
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
    return left > 0.0 ? static_cast<int>(std::ceil(left)) : 0;
}

void HouseAdCard::update() {
    if (!closeButtonShown() && elapsed() + 1e-9 >= closeAfterSeconds_)
        close_->gameObject().setActive(true);
    layout();
}

void HouseAdCard::close() {
    gameObject().setActive(false);
    scene().destroy(gameObject());
}

void HouseAdCard::layout() {
    const Vec2 screen = screenSize(scene());
    const float s = screenScale(scene());
    place(*backdrop_, Vec2(0.5f), Vec2(0.0f), screen);
    place(*title_, Vec2(0.5f, 0.62f), Vec2(0.0f), Vec2(screen.x * 0.9f, 40.0f * s));
    title_->fontSize = 30.0f * s;
    place(*body_, Vec2(0.5f, 0.52f), Vec2(0.0f), Vec2(screen.x * 0.9f, 60.0f * s));
    body_->fontSize = 17.0f * s;
    place(*marker_, Vec2(0.0f, 1.0f), Vec2(72.0f * s, -32.0f * s), Vec2(128.0f * s, 24.0f * s));
    marker_->fontSize = 15.0f * s;
    if (countdown_) {
        const int left = countdownSeconds();
        countdown_->text = left > 0 ? "Video ends in " + std::to_string(left) + " s" : "";
        place(*countdown_, Vec2(0.0f, 1.0f), Vec2(90.0f * s, -58.0f * s),
              Vec2(160.0f * s, 24.0f * s));
        countdown_->fontSize = 15.0f * s;
    }
    place(*open_, Vec2(0.5f, 0.34f), Vec2(0.0f), Vec2(220.0f * s, 48.0f * s));
    placeCaption(*open_, 20.0f * s);
    place(*close_, Vec2(1.0f, 1.0f), Vec2(-60.0f * s, -32.0f * s), Vec2(96.0f * s, 40.0f * s));
    placeCaption(*close_, 18.0f * s);
    if (Canvas* canvas = getComponent<Canvas>())
        canvas->fitScreen();
}

}  // namespace engine
