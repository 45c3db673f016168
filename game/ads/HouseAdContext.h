#pragma once
// What a house-ads backend (HouseAdNetwork, HouseVideoAds) shares with its handles, banners and
// cards: its options, the scene to draw in and the services to report through. Shared, since a
// card on screen may outlive the handle that showed it. Main thread only.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/SceneLink.h"
#include "game/ads/HouseAdOptions.h"

namespace engine {
class Log;
class OperatingSystem;
class Scene;
class Trace;
}  // namespace engine

namespace volandra {

struct HouseAdContext {
    HouseAdOptions options;
    engine::Log* log = nullptr;
    engine::OperatingSystem* os = nullptr;
    engine::Trace* trace = nullptr;
    /// The scene adverts are drawn in; null while there is none. Cleared before that scene goes
    /// (a SceneLink: destroying a scene it still points at is a bug).
    engine::SceneLink scene{};
    /// The turn of the next load: successive requests go round the catalogue.
    std::uint64_t nextTurn = 0;

    /// Whether adverts can be shown now: there is a scene to show them in.
    bool canShow() const { return scene != nullptr; }
    /// Opens an advert's address through the operating system, when there is one.
    void open(const std::string& url) const;
    /// Writes a trace event of kind "ad" with `event` and `fields` added, when tracing.
    void record(const std::string& event, nlohmann::json fields = nlohmann::json::object()) const;
};

}  // namespace volandra
