// A match with power-ups played end to end by the real headless runner: scripted shots hit a
// points box and a seconds box, and the trace shows each box made and hit, the score and the
// clock taking what the boxes gave, and a final score that includes it.
//
// The script is worked out here first, on the match built in this process with the runner's
// seed, screen and frame: a small planner waits for a points or seconds box, aims the next
// striker's shot at it through the match's own camera, and writes down every press, slide and
// release at the time of its frame. Shots the rods stop are tried again with the next striker;
// a few seeds are tried until one plan hits both kinds before the end. The runner then plays
// that script, and must see the same hits.

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RunnerSupport.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/core/EscenaPrueba.h"
#include "game/powerups/GeneradorPowerUps.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/Mesa.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/table/GeometriaMesa.h"

namespace volandra {
namespace {

using nlohmann::json;
using runner_test::Folder;
using runner_test::ofKind;
using runner_test::readTrace;
using runner_test::runHeadless;

constexpr double kDt = 1.0 / 60.0;
const engine::Vec2 kPantalla{1080.0f, 1920.0f};
const std::vector<std::string> kPreferencias = {"dificultad_actual=0", "gdpr_respuesta=2"};
const std::set<std::string> kCajasBuscadas = {"CajaPuntos", "CajaSegundos"};

/// Plays shots at the wanted boxes and writes them down as script lines.
class Planificador : public engine::InputSource {
  public:
    explicit Planificador(engine::Trace& trace) : trace_(trace) {}

    std::string guion() const { return guion_.str(); }
    /// Boxes of the wanted kinds hit so far, by name.
    std::set<std::string> golpeadas() const {
        std::set<std::string> cajas;
        for (const json& e : trace_.eventsOf("powerup"))
            if (e["event"] == "hit" && kCajasBuscadas.count(e["box"]))
                cajas.insert(e["box"].get<std::string>());
        return cajas;
    }

    void poll(engine::Input& input, engine::Scene& scene) override {
        transcurrido_ += scene.time().unscaledDeltaTime;  // the script's clock
        auto* g = scene.findObjectOfType<GeneradorAtacantes>();
        auto* p = scene.findObjectOfType<GeneradorPowerUps>();
        const engine::Camera* camara = engine::Camera::main(scene);
        if (!g || !p || !camara)
            return;
        switch (fase_) {
            case Fase::Esperando: {
                if (!g->nivelComenzado || !g->puedesHacerClick || !g->bolaPegadoCuerpo ||
                    !g->cloneAtacante)
                    return;
                const engine::GameObject* caja = cajaBuscada(*p);
                if (!caja)
                    return;
                const engine::Vec3 s = g->cloneAtacante->transform().position();
                const engine::Vec3 b = caja->transform().position();
                const float giro = std::atan2(b.x - s.x, b.z - s.z) * engine::kRadToDeg;
                const float desliza = GeneradorAtacantesBase::DeslizamientoPorGiro(
                    giro, g->diferenciaMaximaZRotacion);
                // Touch the table away from the striker, where the ray meets the top.
                const float x = s.x > 0.15f ? -0.05f : 0.33f;
                pulsa_ = pantalla(*camara, {x, GeometriaMesa::kAlturaMesa, -desliza / 2.0f});
                desliza_ = pantalla(*camara, {x, GeometriaMesa::kAlturaMesa, desliza / 2.0f});
                input.pressPointer(pulsa_);
                escribe("press", pulsa_);
                fase_ = Fase::Deslizando;
                break;
            }
            case Fase::Deslizando:
                input.movePointer(desliza_);
                escribe("move", desliza_);
                pulsadoEn_ = transcurrido_;
                fase_ = Fase::Cargando;
                break;
            case Fase::Cargando:
                if (transcurrido_ - pulsadoEn_ < 1.15)  // past the full charge of 1 s
                    return;
                input.releasePointer();
                escribe("release", std::nullopt);
                fase_ = Fase::Esperando;
                break;
        }
    }

  private:
    enum class Fase { Esperando, Deslizando, Cargando };

    const engine::GameObject* cajaBuscada(const GeneradorPowerUps& p) const {
        const std::set<std::string> hechas = golpeadas();
        for (const engine::Transform* hijo : p.transform().children()) {
            const std::string& nombre = hijo->gameObject().name();
            if (kCajasBuscadas.count(nombre) && !hechas.count(nombre))
                return &hijo->gameObject();
        }
        return nullptr;
    }
    static engine::Vec2 pantalla(const engine::Camera& camara, engine::Vec3 punto) {
        const engine::Vec3 p = camara.worldToScreenPoint(punto, kPantalla);
        return {p.x, p.y};
    }
    void escribe(const char* que, std::optional<engine::Vec2> donde) {
        // Half a frame early, so that the runner applies it on this very frame.
        guion_ << std::setprecision(12) << transcurrido_ - kDt / 2.0 << ' ' << que;
        if (donde)
            guion_ << std::setprecision(9) << ' ' << donde->x << ' ' << donde->y;
        guion_ << '\n';
    }

    engine::Trace& trace_;
    Fase fase_ = Fase::Esperando;
    double transcurrido_ = 0.0;
    double pulsadoEn_ = 0.0;
    engine::Vec2 pulsa_{0.0f};
    engine::Vec2 desliza_{0.0f};
    std::ostringstream guion_;
};

struct Plan {
    std::uint64_t semilla = 0;
    std::string guion;
    std::vector<json> golpes;  // the hits the plan saw, in order
    double segundos = 0.0;     // how long the runner must run: to the game-over screen
};

/// The first seed from 1 whose planned match hits both kinds of box before it ends.
std::optional<Plan> planea() {
    for (std::uint64_t semilla = 1; semilla <= 30; ++semilla) {
        prueba::EscenaPrueba e(semilla);
        e.prefs.setInt("dificultad_actual", 0);
        e.prefs.setInt("gdpr_respuesta", 2);
        engine::Scene& scene = *e.scene;
        scene.screen().width = static_cast<int>(kPantalla.x);
        scene.screen().height = static_cast<int>(kPantalla.y);
        auto planificador = std::make_shared<Planificador>(e.trace);
        scene.system<engine::Input>().setSource(planificador);
        registerGameScenes(scene.sceneManager());
        scene.sceneManager().loadScene("Juego");
        while (scene.time().time < 120.0 && scene.sceneManager().activeSceneName() != "GameOver")
            scene.runFrame(kDt);
        if (planificador->golpeadas() != kCajasBuscadas)
            continue;
        Plan plan;
        plan.semilla = semilla;
        plan.guion = planificador->guion();
        for (const json& suceso : e.trace.eventsOf("powerup"))
            if (suceso["event"] == "hit")
                plan.golpes.push_back(suceso);
        plan.segundos = scene.time().time + 0.5;
        return plan;
    }
    return std::nullopt;
}

int entero(const json& etiqueta) {
    return std::stoi(etiqueta.at("text").get<std::string>());
}

std::vector<json> etiqueta(const std::vector<json>& traza, const std::string& objeto,
                           double hasta) {
    std::vector<json> found;
    for (const json& e : ofKind(traza, "label"))
        if (e["object"] == objeto && e["t"].get<double>() < hasta)
            found.push_back(e);
    return found;
}

TEST(PowerUpScenario, ScriptedShotsTakeAPointsAndASecondsBoxAndTheFinalScoreHoldsThem) {
    const std::optional<Plan> plan = planea();
    ASSERT_TRUE(plan) << "no seed from 1 to 30 let the planned shots hit both boxes";

    Folder folder;
    const std::string traza = folder.file("trace.jsonl");
    std::ostringstream segundos;
    segundos << plan->segundos;
    std::vector<std::string> args = {"--quiet",
                                     "--scene",
                                     "Juego",
                                     "--seed",
                                     std::to_string(plan->semilla),
                                     "--dt",
                                     "0.0166666666666666667",
                                     "--seconds",
                                     segundos.str(),
                                     "--input",
                                     folder.write("input.txt", plan->guion),
                                     "--prefs",
                                     folder.file("prefs.sqlite"),
                                     "--trace",
                                     traza};
    for (const std::string& p : kPreferencias) {
        args.push_back("--pref");
        args.push_back(p);
    }
    const auto run = runHeadless(folder, args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<json> c = readTrace(traza);

    // The runner saw what the plan saw: the same boxes hit on the same frames.
    std::vector<json> golpes;
    for (const json& e : ofKind(c, "powerup"))
        if (e["event"] == "hit")
            golpes.push_back(e);
    ASSERT_EQ(golpes.size(), plan->golpes.size());
    for (std::size_t i = 0; i < golpes.size(); ++i) {
        EXPECT_EQ(golpes[i]["box"], plan->golpes[i]["box"]);
        EXPECT_EQ(golpes[i]["frame"], plan->golpes[i]["frame"]);
    }

    const auto fin = ofKind(c, "analytics");
    ASSERT_EQ(fin.size(), 1u);
    const double tFin = fin[0]["t"].get<double>();
    const auto puntosLabel = etiqueta(c, "TextoPuntuacion", tFin + 1e-9);
    const auto relojLabel = etiqueta(c, "TextoCuentaAtras", tFin + 1e-9);
    const auto masPuntos = etiqueta(c, "EtiquetaPuntos", tFin + 1e-9);
    const auto masSegundos = etiqueta(c, "EtiquetaSegundos", tFin + 1e-9);
    const auto sonidos = ofKind(c, "sound");
    auto sonoEn = [&](const std::string& clip, double t) {
        for (const json& s : sonidos)
            if (s["clip"] == clip && s["event"] == "one_shot" &&
                std::abs(s["t"].get<double>() - t) < 1e-9)
                return true;
        return false;
    };
    auto saltoEn = [](const std::vector<json>& etiquetas, double t) {
        // The change that a label shows on the frame of `t` (its pop-up or its counter).
        for (std::size_t i = 1; i < etiquetas.size(); ++i)
            if (std::abs(etiquetas[i]["t"].get<double>() - t) < 1e-9)
                return entero(etiquetas[i]) - entero(etiquetas[i - 1]);
        return 0;
    };

    std::set<std::string> vistas;
    int puntosCajas = 0;
    for (const json& golpe : golpes) {
        if (golpe["t"].get<double>() > tFin)
            continue;
        const std::string caja = golpe["box"];
        const double t = golpe["t"].get<double>();
        const int puntos = golpe["points"];
        SCOPED_TRACE(caja);
        vistas.insert(caja);
        puntosCajas += puntos;
        EXPECT_EQ(golpe["ball_parent"], "GeneradorAtacantes") << "a scripted shot took it";
        // The box was made before, where it was hit.
        bool hecha = false;
        for (const json& e : ofKind(c, "powerup"))
            hecha = hecha || (e["event"] == "spawn" && e["box"] == caja &&
                              e["t"].get<double>() < t && e["position"] == golpe["position"]);
        EXPECT_TRUE(hecha);
        EXPECT_TRUE(sonoEn(caja == "CajaPuntos" ? "cajapuntos" : "cajasegundos", t));
        // The score's pop-up shows the points and the score takes them (with that frame's
        // half-second award, when one falls on it).
        bool popUp = false;
        for (const json& e : masPuntos)
            popUp = popUp || (std::abs(e["t"].get<double>() - t) < 1e-9 &&
                              e["text"] == "+" + std::to_string(puntos));
        EXPECT_TRUE(popUp);
        const int salto = saltoEn(puntosLabel, t + kDt);  // the label shows it on its next frame
        const int saltoMismo = saltoEn(puntosLabel, t);
        EXPECT_TRUE(salto == puntos || salto == puntos + 3 || saltoMismo == puntos ||
                    saltoMismo == puntos + 3)
            << salto << " " << saltoMismo;
        if (caja == "CajaSegundos") {
            EXPECT_EQ(puntos, 50);
            // The match's seconds box (the scene's value, not the component's default).
            constexpr int kSegundosCaja = 5;
            EXPECT_EQ(golpe["seconds"], kSegundosCaja);
            bool popUpSegundos = false;
            for (const json& e : masSegundos)
                popUpSegundos = popUpSegundos || (std::abs(e["t"].get<double>() - t) < 1e-9 &&
                                                  e["text"] == "+" + std::to_string(kSegundosCaja));
            EXPECT_TRUE(popUpSegundos);
            int subida = 0;
            for (std::size_t i = 1; i < relojLabel.size(); ++i) {
                const int d = entero(relojLabel[i]) - entero(relojLabel[i - 1]);
                if (d >= kSegundosCaja - 1 && relojLabel[i]["t"].get<double>() >= t)
                    subida = subida ? subida : d;
            }
            EXPECT_TRUE(subida == kSegundosCaja || subida == kSegundosCaja - 1) << subida;
        }
    }
    EXPECT_EQ(vistas, kCajasBuscadas);

    // The final score is the half-second awards, the goals and the boxes, nothing else.
    const int final = fin[0]["values"]["puntuacion"];
    EXPECT_EQ(final, entero(puntosLabel.back()));
    int goles = 0;
    for (const json& s : sonidos)
        goles += s["clip"] == "gol" && s["t"].get<double>() <= tFin;
    EXPECT_GE(final, puntosCajas + 100 * goles);
    EXPECT_EQ((final - puntosCajas - 100 * goles) % 3, 0)
        << final << " " << puntosCajas << " " << goles;
}

}  // namespace
}  // namespace volandra
