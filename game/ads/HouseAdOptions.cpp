/*
 * Builds the options from settings, logging what it cannot use instead of failing. The catalogue
 * comes from a named file or the built-in text, and both go through the same parser. Settings that
 * are absent leave the defaults of HouseAdOptions in place.
 */
#include "game/ads/HouseAdOptions.h"

#include <cmath>
#include <stdexcept>

#include "common/RegularFile.h"
#include "engine/core/Log.h"
#include "engine/services/Settings.h"

namespace volandra {

namespace {

constexpr const char* kNoHouseAdverts = "; no house adverts";

/// The catalogue that `path` names, or the built-in one; logs its faults and, when it holds no
/// advert, one line that says so.
HouseAdCatalogue readCatalogue(const std::string& path, const std::string& builtIn,
                               engine::Log& log) {
    std::string text = builtIn;
    std::string named = "the built-in catalogue";
    if (!path.empty()) {
        FileRead file =
            readRegularFile(path, {"house catalogue", HouseAdOptions::kMaxCatalogueBytes});
        if (!file.ok()) {
            log.error("house ads: " + file.error + kNoHouseAdverts);
            // A named file that cannot be read does not fall back to the built-in catalogue.
            return {};
        }
        text = std::move(file.text);
        named = "the catalogue " + path;
    }
    auto parsed = HouseAdCatalogue::parse(text);
    // Parse problems are only warnings; whatever entries were parsed are still served.
    for (const std::string& problem : parsed.problems)
        log.warning(problem);
    if (parsed.catalogue.entries().empty())
        log.error("house ads: " + named + " holds no advert" + kNoHouseAdverts);
    // The move is needed: a member of a local is not moved implicitly on return.
    return std::move(parsed.catalogue);
}

}  // namespace

HouseAdOptions HouseAdOptions::fromSettings(const engine::Settings& settings, engine::Log& log,
                                            const std::string& builtIn) {
    HouseAdOptions options;
    options.catalogue = readCatalogue(settings.get("ads.house_catalogue"), builtIn, log);
    options.videoPlacement = settings.get("ads.video_placement", options.videoPlacement);
    if (const auto delay = settings.find("ads.house_load_delay")) {
        try {
            std::size_t used = 0;
            const double seconds = std::stod(*delay, &used);
            // `used` catches trailing text: "5s" parses as 5 with one of two characters used, and
            // is refused. NaN would pass both range comparisons, hence isfinite().
            if (used != delay->size() || !std::isfinite(seconds) || seconds < 0.0 || seconds > 60.0)
                throw std::invalid_argument("range");
            options.loadDelaySeconds = seconds;
        } catch (const std::exception&) {
            // Also reached when std::stod itself throws, on text without a number or a value out
            // of range.
            log.warning("ads.house_load_delay is not a number of seconds from 0 to 60: " + *delay);
        }
    }
    return options;
}

}  // namespace volandra
