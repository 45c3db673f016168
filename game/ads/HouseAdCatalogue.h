#pragma once
// The catalogue of house adverts that the house-ads network and video service serve
// (HouseAdNetwork, HouseVideoAds): the game ships one (CatalogoAnunciosCasa) and the setting
// "ads.house_catalogue" may name a file to serve instead (HouseAdOptions).
//
// Catalogue text: blocks that start with a line "[ad]", then "key = value" lines; lines whose
// first non-blank character is '#' are comments. Keys: title, text, background and foreground
// ("#RRGGBB"), url (http or https only), non_personalised (1/0, true/false). An entry
// without a title or a url, or with a bad value, is left out with a message naming its line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace volandra {

/// One house advert of the catalogue.
struct HouseAd {
    std::string title;
    std::string text;
    /// Card and banner colours, RGBA 0..1 as drawn (the ui's colour convention, as in rich text).
    engine::Vec4 background{0.08f, 0.10f, 0.16f, 1.0f};
    engine::Vec4 foreground{1.0f, 1.0f, 1.0f, 1.0f};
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

/// "#RRGGBB" as RGBA 0..1 (each channel over 255, opaque), or nothing when malformed.
std::optional<engine::Vec4> parseHexColour(const std::string& text);

}  // namespace volandra
