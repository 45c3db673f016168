#pragma once
// The table of a match: its physics layers, the table top, the rebound walls, the goal at the −x
// end, the rods of defending figures, the templates of the striker, ball, arrow and fireworks,
// and the striker spawner. Scene builders call construyeMesa and add the rest of their scene
// (camera, overlay, match controller) around it.
//
// Geometry, world units, y up:
//   table top at y = kAlturaMesa; a ball of radius kRadioBola rests with its centre at 0.792;
//   the playing field is x in [kXPorteria, kXFondo], z in [-kMitadAncho, kMitadAncho], walled
//   on both z sides and both ends; the goal mouth is |z| <= kMitadPorteria at x = kXPorteria
//   (about a third of the width), the goal object "GolFavor" lying just beyond it;
//   the player's area is x in [-0.1, 0.39], z in [-0.29, 0.29];
//   the rods stand between the goal and x = kXBarraMasCercana, leaving the strip x in
//   [kXFranjaLibreMin, kXFranjaLibreMax] free for power-up boxes.

#include <vector>

#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Scene;
class Template;
}  // namespace engine

namespace volandra {

class Barra;
class GeneradorAtacantes;

/// Layer indices the table defines (by name: "Mesa", "Barras", "ReboteMesa", "GolFavor",
/// "Bola"). Other builders may define further layers from kPrimeraCapaLibre on.
namespace capas {
inline constexpr int kMesa = 8;
inline constexpr int kBarras = 9;
inline constexpr int kReboteMesa = 10;
inline constexpr int kGolFavor = 11;
inline constexpr int kBola = 12;
inline constexpr int kPrimeraCapaLibre = 13;
}  // namespace capas

struct Mesa {
    /// Height of the table top's surface, world units.
    static constexpr float kAlturaMesa = 0.752f;
    /// Radius of a ball, world units.
    static constexpr float kRadioBola = 0.04f;
    /// Inner faces of the end walls (the goal line) and half the inner width, world units.
    static constexpr float kXPorteria = -0.76f;
    static constexpr float kXFondo = 0.45f;
    static constexpr float kMitadAncho = 0.33f;
    /// Half the width of the goal mouth, world units.
    static constexpr float kMitadPorteria = 0.11f;
    /// The strip kept free of rods for the power-up boxes, world units.
    static constexpr float kXFranjaLibreMin = -0.279f;
    static constexpr float kXFranjaLibreMax = -0.229f;
    /// The player's side of the nearest rod's figures, world units: everything from here to
    /// the player's end is free of rods.
    static constexpr float kXBarraMasCercana = -0.193f;

    /// The table top (layer "Mesa").
    engine::GameObject* tablero = nullptr;
    /// The goal the player scores in (layer "GolFavor").
    engine::GameObject* porteria = nullptr;
    /// The rebound walls (layer "ReboteMesa"), sides and ends.
    std::vector<engine::GameObject*> paredes;
    /// The rods, from the goal outwards; each carries a Barra and an Animator, and its figures
    /// as children (layer "Barras").
    std::vector<engine::GameObject*> barras;
    /// The figures tagged "atacantedesaparecer".
    std::vector<engine::GameObject*> figurasDesaparecer;
    /// The spawner object and its component.
    engine::GameObject* objetoGenerador = nullptr;
    GeneradorAtacantes* generadorAtacantes = nullptr;
    /// Templates: striker, ball, arrow, fireworks.
    engine::Template* atacante = nullptr;
    engine::Template* bola = nullptr;
    engine::Template* flecha = nullptr;
    engine::Template* fuegoArtificial = nullptr;
    /// The centre of the field, where extra balls start (ball height).
    engine::Vec3 centroCampo{0.0f};
    /// Where a main camera sits and what it looks at to frame the table on a portrait screen
    /// (above the player's end, looking down the table towards the goal), with its vertical
    /// field of view in degrees.
    engine::Vec3 posicionCamara{0.0f};
    engine::Vec3 puntoMiraCamara{0.0f};
    float campoVisionCamara = 60.0f;
};

/// Builds the table into `scene` (layers, objects, templates, the striker spawner) and returns
/// handles to what it made. Makes no camera.
Mesa construyeMesa(engine::Scene& scene);

}  // namespace volandra
