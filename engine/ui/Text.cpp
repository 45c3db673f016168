/*
 * Finds a label's links in two ways: by screen point in the areas left by the last layout, and by
 * scanning the markup for IDs, which needs no layout.
 */
#include "engine/ui/Text.h"

namespace engine {

int Text::linkAt(Vec2 p) const {
    for (const LinkArea& area : linkAreas) {
        if (p.x >= area.bottomLeft.x && p.y >= area.bottomLeft.y &&
            p.x <= area.bottomLeft.x + area.size.x && p.y <= area.bottomLeft.y + area.size.y) {
            return area.index;
        }
    }
    return -1;
}

std::string Text::linkId(int index) const {
    const std::vector<std::string> ids = linkIds();
    return index >= 0 && index < static_cast<int>(ids.size()) ? ids[index] : "";
}

std::vector<std::string> Text::linkIds() const {
    std::vector<std::string> ids;
    const std::string open = "<link=";
    // An unclosed tag ends the scan, keeping the IDs found before it.
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const std::size_t start = at + open.size();
        const std::size_t end = text.find('>', start);
        if (end == std::string::npos)
            break;
        std::string id = text.substr(start, end - start);
        // Quotes come off only as a matching pair: 'shop' gives shop, while a lone quote mark
        // stays.
        if (id.size() >= 2 && (id.front() == '"' || id.front() == '\'') &&
            id.back() == id.front()) {
            id = id.substr(1, id.size() - 2);
        }
        ids.push_back(id);
    }
    return ids;
}

}  // namespace engine
