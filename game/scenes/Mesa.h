#pragma once
// The table of a match: its physics layers, the table top, the rebound walls, the goal at the −x
// end, the rods of defending figures, the templates of the striker, ball, arrow and fireworks,
// and the striker spawner. Scene builders call construyeMesa and add the rest of their scene
// (camera, overlay, match controller) around it.
//
// The table's measurements are GeometriaMesa's (game/table/GeometriaMesa.h); the goal object
// "GolFavor" lies just beyond the goal line, filling the goal mouth. The rods, their figures and
// speed-ups and a ball's lifetime are the stored difficulty's profile (PerfilDificultad) as it
// is when the table is built.

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "game/table/GeometriaMesa.h"

namespace engine {
class GameObject;
class Scene;
class Template;
}  // namespace engine

namespace volandra {

class Barra;
class GeneradorAtacantes;

/// Layer indices the table defines (by name: "Mesa", "Barras", "ReboteMesa", "GolFavor",
/// "Bola", "TopeBarra", "Suelo"; the lid is on the engine's "Ignore Raycast"). Other builders
/// may define further layers from kPrimeraCapaLibre on.
namespace capas {
inline constexpr int kMesa = 8;
inline constexpr int kBarras = 9;
inline constexpr int kReboteMesa = 10;
inline constexpr int kGolFavor = 11;
inline constexpr int kBola = 12;
/// The rods' end stops: they meet only the rebound walls.
inline constexpr int kTopeBarra = 13;
/// The catch surface under and around the table: met by ray casts, touched by nothing.
inline constexpr int kSuelo = 14;
inline constexpr int kPrimeraCapaLibre = 15;
}  // namespace capas

struct Mesa {
    /// The table top (layer "Mesa").
    engine::GameObject* tablero = nullptr;
    /// The goal the player scores in (layer "GolFavor").
    engine::GameObject* porteria = nullptr;
    /// The rebound walls (layer "ReboteMesa"), sides and ends.
    std::vector<engine::GameObject*> paredes;
    /// The lid over the field that keeps a ball from leaving it upwards (it meets balls only,
    /// and no default ray cast), and the catch surface that every ray from above meets, so
    /// that a touch off the table still finds a point.
    engine::GameObject* tapa = nullptr;
    engine::GameObject* suelo = nullptr;
    /// The rods, from the goal outwards; each carries a Barra and an Animator, and its figures
    /// as children (layer "Barras").
    std::vector<engine::GameObject*> barras;
    /// The figures tagged "atacantedesaparecer".
    std::vector<engine::GameObject*> figurasDesaparecer;
    /// The spawner object and its component, when the table has one.
    engine::GameObject* objetoGenerador = nullptr;
    GeneradorAtacantes* generadorAtacantes = nullptr;
    /// Templates: striker, ball, arrow, fireworks.
    engine::Template* atacante = nullptr;
    engine::Template* bola = nullptr;
    engine::Template* flecha = nullptr;
    engine::Template* fuegoArtificial = nullptr;
    /// The turn about y (degrees) of a striker spawner's object, which its strikers take when
    /// placed: facing the goal (−x), so that the body stands behind its ball before any aim.
    float giroGenerador = -90.0f;
    /// The centre of the field, where extra balls start (ball height).
    engine::Vec3 centroCampo{0.0f};
    /// Where a main camera sits and what it looks at to frame the table on a portrait screen
    /// (above the player's end, looking down the table towards the goal), with its vertical
    /// field of view in degrees.
    engine::Vec3 posicionCamara{0.0f};
    engine::Vec3 puntoMiraCamara{0.0f};
    float campoVisionCamara = 60.0f;
};

/// The table top's look: a pitch within the walls over the table's wooden frame, painted the
/// first time it is asked for and shared after that.
engine::Material aspectoTablero();

/// Builds the table into `scene` (layers, objects, templates, the striker spawner) and returns
/// handles to what it made. Makes no camera.
Mesa construyeMesa(engine::Scene& scene);
/// The same table with no striker spawner (objetoGenerador and generadorAtacantes stay null),
/// for a scene whose striker is played by other means.
Mesa construyeMesaSinGenerador(engine::Scene& scene);

}  // namespace volandra
