#include "game/ads/HouseAdverts.h"

#include "game/ads/CatalogoAnunciosCasa.h"

namespace volandra {

HouseAdverts::HouseAdverts(const HouseAdOptions& options, engine::Log& log,
                           engine::OperatingSystem* os, engine::Trace* trace)
    : network_(options, log, os, trace), video_(options, log, os, trace) {}

// Whoever drew in a scene has set none (drawIn(nullptr)) before this, as that scene went.
HouseAdverts::~HouseAdverts() = default;

void HouseAdverts::drawIn(engine::Scene* scene) {
    network_.setScene(scene);
    video_.setScene(scene);
}

std::unique_ptr<engine::AdBackends> makeHouseAdverts(const engine::Settings& settings,
                                                     engine::Log& log, engine::Trace* trace,
                                                     engine::OperatingSystem* os) {
    // Read once for both backends, so that a catalogue's faults are told once.
    return std::make_unique<HouseAdverts>(
        HouseAdOptions::fromSettings(settings, log, CatalogoAnunciosCasa()), log, os, trace);
}

}  // namespace volandra
