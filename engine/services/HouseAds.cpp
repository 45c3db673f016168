/*
 * Turns catalogue text into house adverts and delivers one of them to a request after a simulated
 * network delay. HouseAdLoad::start takes a turn from the shared context, then waits on a
 * background thread, or on a page timer in the Emscripten build. After the wait, loadHouseAd reads
 * the catalogue, parses it and picks the entry for that turn. The result comes back through a
 * Pending, which the main thread polls with ready() before using ad() or reportProblem(). The
 * background work gets copies of the options and returns its problems as text, so the context and
 * the log stay with the main thread.
 */
#include "engine/services/HouseAds.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/services/ConfigText.h"
#include "engine/services/OperatingSystem.h"
#include "engine/services/Settings.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {

/// Only web addresses leave the game: a catalogue edited by hand must not open files or apps.
bool isWebAddress(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!scheme || url.size() <= 8)
        return false;
    for (unsigned char c : url) {
        // Spaces, control characters and DEL are refused anywhere in the address. The unsigned
        // type lets UTF-8 bytes of 0x80 and above through; as signed chars they would compare
        // below 0x20.
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

// Nothing means malformed, which the caller must be able to tell from a valid false. Matching is
// exact, so "True" is malformed.
std::optional<bool> parseFlag(const std::string& value) {
    if (value == "1" || value == "true" || value == "yes")
        return true;
    if (value == "0" || value == "false" || value == "no")
        return false;
    return std::nullopt;
}

}  // namespace

// --- Colours and catalogue -------------------------------------------------------------------

std::optional<Vec4> parseHexColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    float channels[3];
    for (int i = 0; i < 3; ++i) {
        const std::string pair = text.substr(1 + 2 * i, 2);
        // Both digits are checked before stoi, which would throw on "zz" and quietly accept a sign
        // or a leading space, as in "+f".
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return std::nullopt;
        // For example "80" is 128, and 128 / 255 gives about 0.502.
        channels[i] = static_cast<float>(std::stoi(pair, nullptr, 16)) / 255.0f;
    }
    return Vec4(channels[0], channels[1], channels[2], 1.0f);
}

// Works line by line with at most one open entry. An entry is judged only when its block ends, at
// the next "[ad]" or at the end of the text, so its keys may come in any order and a repeated key
// takes the last value.
HouseAdCatalogue::Parsed HouseAdCatalogue::parse(const std::string& text) {
    Parsed out;
    std::optional<HouseAd> current;
    int entryLine = 0;
    bool entryBad = false;
    auto finish = [&] {
        if (!current)
            return;
        const std::string where = "house ads line " + std::to_string(entryLine) + ": ";
        // Faulty lines have already been reported one by one, so this message comes first and the
        // missing title or url is not reported as well.
        if (entryBad)
            out.problems.push_back(where + "advert left out because of the faults above");
        else if (current->title.empty())
            out.problems.push_back(where + "advert without a title left out");
        else if (current->url.empty())
            out.problems.push_back(where + "advert without a url left out");
        else
            out.catalogue.entries_.push_back(std::move(*current));
        // Moving from the entry leaves the optional engaged; without the reset a second finish()
        // would handle the same entry again.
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
        // The first '=' splits the line, so a value may contain more of them: "text = 1+1=2" gives
        // the key "text" and the value "1+1=2". This matters for addresses with a query.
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
                // The mark stays until the next "[ad]": a later valid line for the same key does
                // not save the entry.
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
            // An unknown key is reported but does not mark the entry bad, so the advert can still
            // be served.
            out.problems.push_back(where + "unknown key " + key);
        }
    }
    // No "[ad]" follows the last block, so it has to be closed here or it would be lost.
    finish();
    return out;
}

std::optional<HouseAd> HouseAdCatalogue::pick(bool nonPersonalisedOnly, std::uint64_t turn) const {
    std::vector<const HouseAd*> fitting;
    for (const HouseAd& ad : entries_) {
        if (!nonPersonalisedOnly || ad.nonPersonalised)
            fitting.push_back(&ad);
    }
    // Also keeps the modulo below from dividing by zero.
    if (fitting.empty())
        return std::nullopt;
    // With 3 fitting entries, turn 4 gives index 1. The advert is returned as a copy, so it may
    // outlive the catalogue.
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
            // stod stops at the first character it cannot use, so the length check refuses "2s".
            // NaN would pass both range comparisons, hence isfinite. The throw shares the handler
            // below with stod's own exceptions, and the default delay stays.
            if (used != delay->size() || !std::isfinite(seconds) || seconds < 0.0 || seconds > 60.0)
                throw std::invalid_argument("range");
            options.loadDelaySeconds = seconds;
        } catch (const std::exception&) {
            log.warning("ads.house_load_delay is not a number of seconds from 0 to 60: " + *delay);
        }
    }
    return options;
}

void HouseAdContext::open(const std::string& url) const {
    if (os && !url.empty())
        os->openUrl(url);
}

void HouseAdContext::record(const std::string& event, nlohmann::json fields) const {
    if (!trace)
        return;
    // Set last, so it replaces any "event" already present in the fields.
    fields["event"] = event;
    trace->record("ad", std::move(fields));
}

// --- Background load ---------------------------------------------------------------------------

namespace {

/// The catalogue read and the advert picked: the work of a load once its latency has passed.
HouseAdLoadResult loadHouseAd(const std::string& text, const std::string& path, std::uint64_t turn,
                              bool nonPersonalisedOnly) {
    HouseAdLoadResult result;
    std::string source = text;
    if (!path.empty()) {
        std::ifstream in(path);
        if (!in) {
            // An unreadable file ends the load without an advert; there is no fall back to the
            // catalogue text.
            result.problems.push_back("house ads: cannot read the catalogue " + path);
            return result;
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
    return result;
}

}  // namespace

void HouseAdLoad::start(HouseAdContext& context, bool nonPersonalisedOnly) {
    // The previous load is stopped before its state is replaced. The new Pending then keeps an
    // earlier result from being taken for this load's.
    cancel();
    pending_ = Pending<HouseAdLoadResult>();
    started_ = true;
    problemReported_ = false;
    // The turn is taken here, in request order, so that which advert a request gets does not
    // depend on which background load happens to finish first.
    const std::uint64_t turn = context.nextTurn++;
#ifdef __EMSCRIPTEN__
    // The browser's build has one thread: the latency is a timer of the page, whose callback
    // runs between frames on that thread; a cancel before it fires leaves it nothing to do.
    struct Job {
        Pending<HouseAdLoadResult> pending;
        std::string text, path;
        std::uint64_t turn;
        bool nonPersonalisedOnly;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    // Each load has its own flag, so starting a new load cannot revive a cancelled timer that has
    // yet to fire.
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    // The job holds all that the callback needs, because the timer may fire after this object is
    // gone. The callback takes ownership and frees the job even when the load was cancelled.
    auto* job = new Job{pending_, context.options.catalogueText, context.options.cataloguePath,
                        turn,     nonPersonalisedOnly,           cancelled_};
    emscripten_async_call(
        [](void* argument) {
            std::unique_ptr<Job> job(static_cast<Job*>(argument));
            if (!job->cancelled->load())
                job->pending.complete(
                    loadHouseAd(job->text, job->path, job->turn, job->nonPersonalisedOnly));
        },
        job, static_cast<int>(context.options.loadDelaySeconds * 1000.0));
#else
    // Everything is captured by value; the thread must not reach into the context, which belongs
    // to the main thread.
    thread_ = std::jthread([pending = pending_, text = context.options.catalogueText,
                            path = context.options.cataloguePath,
                            delay = context.options.loadDelaySeconds, turn,
                            nonPersonalisedOnly](std::stop_token stop) {
        // The network's latency; a cancel wakes the wait at once.
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        // The predicate is always false, so a spurious wake-up does not cut the delay short: only
        // the timeout or a stop request ends the wait.
        wake.wait_for(lock, stop, std::chrono::duration<double>(delay), [] { return false; });
        if (stop.stop_requested())
            return;
        pending.complete(loadHouseAd(text, path, turn, nonPersonalisedOnly));
    });
#endif
}

void HouseAdLoad::cancel() {
#ifdef __EMSCRIPTEN__
    if (cancelled_)
        cancelled_->store(true);
    cancelled_.reset();
#else
    // Not joinable when no load was started or the last one was already joined, so cancel() may be
    // called repeatedly.
    if (thread_.joinable()) {
        // The stop request has to precede the join, otherwise the join would sit out the whole
        // delay. A load already past its wait is still joined, so this can block while the
        // catalogue is read.
        thread_.request_stop();
        thread_.join();
    }
#endif
    // Makes ready() false, which hides a result that was completed just before the stop.
    started_ = false;
}

// Null covers both a load still under way and one that found no advert. The pointer refers to the
// load's stored result, so do not keep it across start().
const HouseAd* HouseAdLoad::ad() const {
    if (!ready() || !result().ad)
        return nullptr;
    return &*result().ad;
}

void HouseAdLoad::reportProblem(Log& log) {
    // A call before completion leaves the flag unset, so the problems are still logged later. A
    // load that did find an advert can have problems too, from other entries.
    if (!ready() || problemReported_)
        return;
    problemReported_ = true;
    for (const std::string& problem : result().problems)
        log.warning(problem);
}

}  // namespace engine
