#pragma once
// Works out, before its first frame, whether the device's region is a member of the European
// Union by the region's English name, and logs what it finds: the region, the system language,
// one line for each of the 28 names compared (no early exit), the region again and whether the
// network is reachable. Nothing else in the game reads the answer: the consent screen is shown
// in every region.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace volandra {

class GDPRScript : public engine::Component {
  public:
    /// English names of the member regions, compared in this order.
    std::vector<std::string> euMemberCountries = {
        "Austria",  "Belgium",     "Bulgaria", "Croatia",       "Cyprus",    "Czech Republic",
        "Denmark",  "Estonia",     "Finland",  "France",        "Germany",   "Greece",
        "Hungary",  "Ireland",     "Italy",    "Latvia",        "Lithuania", "Luxembourg",
        "Malta",    "Netherlands", "Poland",   "Portugal",      "Romania",   "Slovakia",
        "Slovenia", "Spain",       "Sweden",   "United Kingdom"};
    /// Set once the region's name has matched one of the list; never cleared.
    bool paisMiembro = false;

    void start() override;
    bool EsMiembroUE() const { return paisMiembro; }
};

}  // namespace volandra
