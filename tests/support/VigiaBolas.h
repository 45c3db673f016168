#pragma once
// Watches every ball of a match, frame by frame, for leaving the table: the highest centre seen
// and the balls seen with their centre outside the walls (beyond their outer faces; the goal box
// behind the goal mouth counts as inside). Shared by the seeded test of a few matches and the
// benchmark of a full batch.

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/table/Ball.h"
#include "game/table/GeometriaMesa.h"

namespace volandra::prueba {

struct VigiaBolas {
    /// No ball's centre may pass this height, world units.
    static constexpr float kAlturaMaxima = 0.9f;
    /// The goal box reaches this far behind the goal line, world units.
    static constexpr float kFondoPorteria = 0.04f;
    /// The walls' thickness, world units.
    static constexpr float kGrosorPared = 0.02f;

    float alturaMaxima = 0.0f;
    int fuera = 0;
    int bolasVistas = 0;
    /// Where a ball was first and last seen outside, and the game time of the first.
    engine::Vec3 primeraFuera{0.0f};
    engine::Vec3 ultimaFuera{0.0f};
    double tiempoPrimeraFuera = 0.0;

    void mira(const engine::Scene& scene) {
        for (Ball* bola : scene.findObjectsOfType<Ball>()) {
            const engine::GameObject& objeto = bola->gameObject();
            if (objeto.inTemplate())
                continue;
            vistas_.insert(&objeto);
            bolasVistas = static_cast<int>(vistas_.size());
            const engine::Vec3 p = objeto.transform().position();
            alturaMaxima = std::max(alturaMaxima, p.y);
            const bool dentroCampo = p.x >= GeometriaMesa::kXPorteria - kGrosorPared &&
                                     p.x <= GeometriaMesa::kXFondo + kGrosorPared &&
                                     std::fabs(p.z) <= GeometriaMesa::kMitadAncho + kGrosorPared;
            const bool enPorteria = p.x >= GeometriaMesa::kXPorteria - kFondoPorteria &&
                                    p.x < GeometriaMesa::kXPorteria &&
                                    std::fabs(p.z) <= GeometriaMesa::kMitadPorteria;
            if (!dentroCampo && !enPorteria) {
                if (fuera++ == 0) {
                    primeraFuera = p;
                    tiempoPrimeraFuera = scene.time().time;
                }
                ultimaFuera = p;
            }
        }
    }
    bool bien() const { return alturaMaxima <= kAlturaMaxima && fuera == 0; }

  private:
    /// Balls seen (compared only), to count them.
    std::set<const engine::GameObject*> vistas_;
};

}  // namespace volandra::prueba
