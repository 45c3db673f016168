/*
 * Turns catalogue text into a list of house adverts and picks one of them for each turn. Parsing
 * reads line by line, gathering one advert at a time; the next block header or the end of the text
 * closes it, and it is then kept or dropped with a message. Faults never stop the reading, so one
 * bad advert does not cost the others. Picking works on the kept list alone and changes nothing.
 */
#include "game/ads/HouseAdCatalogue.h"

#include <cctype>
#include <sstream>

#include "engine/services/ConfigText.h"

namespace volandra {

namespace {

/// Only web addresses leave the game: a catalogue edited by hand must not open files or apps.
bool isWebAddress(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!scheme || url.size() <= 8)
        return false;
    // Read as unsigned, bytes from 0x80 up pass; as negative chars they would count as control
    // characters.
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

}  // namespace

std::optional<engine::Vec4> parseHexColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    float channels[3];
    for (int i = 0; i < 3; ++i) {
        const std::string pair = text.substr(1 + 2 * i, 2);
        // Both digits are checked first because std::stoi throws on "zz" and would accept a sign,
        // as in "+5". For "#1B5E20" the first pair, 1B, is 27 and gives 27 / 255, about 0.106.
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return std::nullopt;
        channels[i] = static_cast<float>(std::stoi(pair, nullptr, 16)) / 255.0f;
    }
    return engine::Vec4(channels[0], channels[1], channels[2], 1.0f);
}

HouseAdCatalogue::Parsed HouseAdCatalogue::parse(const std::string& text) {
    Parsed out;
    std::optional<HouseAd> current;
    int entryLine = 0;
    bool entryBad = false;
    // Closes the open advert, if there is one. The bad mark is tested first, so a refused url is
    // not reported again as a missing one.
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
        // Moving the advert out leaves the optional engaged; the reset is what marks that no block
        // is open.
        current.reset();
    };

    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string content = engine::trim(line);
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
        // Only the first '=' splits the line, so a url may hold more of them in its query.
        const auto equals = content.find('=');
        if (equals == std::string::npos) {
            out.problems.push_back(where + "expected [ad] or key = value");
            continue;
        }
        if (!current) {
            out.problems.push_back(where + "key outside an [ad] block");
            continue;
        }
        const std::string key = engine::trim(content.substr(0, equals));
        const std::string value = engine::trim(content.substr(equals + 1));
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
            // Reported, but the advert is still kept, unlike one with a bad value.
            out.problems.push_back(where + "unknown key " + key);
        }
    }
    // No header follows the last block, so it is closed here.
    finish();
    return out;
}

std::optional<HouseAd> HouseAdCatalogue::pick(bool nonPersonalisedOnly, std::uint64_t turn) const {
    std::vector<const HouseAd*> fitting;
    for (const HouseAd& ad : entries_) {
        if (!nonPersonalisedOnly || ad.nonPersonalised)
            fitting.push_back(&ad);
    }
    // Also keeps the remainder below from dividing by zero.
    if (fitting.empty())
        return std::nullopt;
    // With four entries of which the first two are non-personalised, turn 6 gives 6 % 4 = 2, the
    // third entry, or 6 % 2 = 0, the first, when only those fit.
    return *fitting[turn % fitting.size()];
}

}  // namespace volandra
