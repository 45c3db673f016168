#include "game/striker/BotJugador.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "game/core/MotorJuegos.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/table/Ball.h"
#include "game/table/Barra.h"
#include "game/table/GeometriaMesa.h"

namespace volandra {

namespace {

/// Aims tried across the goal mouth, and the room kept from its posts, world units.
constexpr int kApuntesPorteria = 13;
constexpr float kMargenPoste = 0.012f;
/// Aims whose room is within this of the best count as equally good, world units.
constexpr float kEmpate = 0.002f;
/// Room counted for a shot that passes no figure at all, world units.
constexpr float kHolguraLibre = 0.1f;
/// Spots along x of the player's end where the bot touches, tried in order, world units.
constexpr float kXToques[] = {0.3f, 0.2f, 0.36f, 0.1f, 0.0f};

/// splitmix64: a small, fast generator of the bot's own, apart from the scene's draws.
std::uint64_t siguienteAzar(std::uint64_t& estado) {
    std::uint64_t z = (estado += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

/// Where a rod is, relative to now, `segundos` from now at `velocidad`, turning back between
/// the shifts `bajo` and `alto` as it does at the walls.
float desplazamientoBarra(float velocidad, double segundos, float bajo, float alto) {
    if (!(alto > bajo))
        return 0.0f;
    const float recorrido = alto - bajo;
    float u = velocidad * static_cast<float>(segundos) - bajo;  // from the low end
    u = std::fmod(u, 2.0f * recorrido);
    if (u < 0.0f)
        u += 2.0f * recorrido;
    if (u > recorrido)
        u = 2.0f * recorrido - u;
    return bajo + u;
}

/// Seconds a ball leaving at `velocidad` under `arrastre` (per second) takes to cover
/// `distancia`; nothing when it stops short.
std::optional<double> tiempoRecorrido(float distancia, float velocidad, float arrastre) {
    if (distancia <= 0.0f)
        return 0.0;
    if (velocidad <= 0.0f)
        return std::nullopt;
    if (arrastre <= 0.0f)
        return distancia / velocidad;
    const float resto = 1.0f - arrastre * distancia / velocidad;
    if (resto <= 0.0f)
        return std::nullopt;
    return -engine::portable::log(resto) / arrastre;
}

}  // namespace

BotJugador::BotJugador(std::uint64_t semilla) : estadoAzar_(semilla) {}

void BotJugador::poll(engine::Input& input, engine::Scene& scene) {
    const std::uint64_t cargas = scene.sceneManager().loadCount();
    if (cargas != escenaCargada_) {
        // A new scene: nothing of the old one may be compared or touched any more.
        escenaCargada_ = cargas;
        fase_ = Fase::Esperando;
        atacante_ = nullptr;
        listoDesde_ = -1.0;
        fuegosVistos_.clear();
        input.releasePointer();
    }
    GeneradorAtacantes* generador = scene.findObjectOfType<GeneradorAtacantes>();
    if (generador)
        cuentaGoles(scene, *generador);
    if (!generador) {
        if (fase_ != Fase::Esperando)
            input.releasePointer();
        fase_ = Fase::Esperando;
        return;
    }

    switch (fase_) {
        case Fase::Esperando:
            if (generador->nivelComenzado && generador->puedesHacerClick &&
                generador->bolaPegadoCuerpo && generador->cloneAtacante) {
                // Like a person, it takes a moment to see the new striker before touching.
                if (listoDesde_ < 0.0)
                    listoDesde_ = scene.time().time;
                if (scene.time().time - listoDesde_ >= kReaccion)
                    empiezaTiro(input, scene, *generador);
            } else {
                listoDesde_ = -1.0;
            }
            break;
        case Fase::Apuntando:
        case Fase::Cargando:
            sigueTiro(input, scene, *generador);
            break;
    }
}

void BotJugador::cuentaGoles(engine::Scene& scene, const GeneradorAtacantes& generador) {
    // A goal leaves fireworks on the table for a while: each new copy is one goal.
    if (!generador.ball)
        return;
    const Ball* plantillaBola = generador.ball->root().getComponent<Ball>();
    if (!plantillaBola || !plantillaBola->fuegoArtificial)
        return;
    const std::string& nombre = plantillaBola->fuegoArtificial->root().name();
    std::set<const engine::GameObject*> presentes;
    int nuevos = 0;
    for (engine::GameObject* objeto : scene.objects()) {
        if (objeto->name() != nombre || objeto->inTemplate())
            continue;
        presentes.insert(objeto);
        nuevos += fuegosVistos_.count(objeto) == 0;
    }
    // A ball still rolling when the time is up may score, but that goal no longer counts.
    if (nuevos > 0) {
        const MotorJuegos* motor = scene.findObjectOfType<MotorJuegos>();
        if (!motor || !motor->nivelAcabado)
            goles_ += nuevos;
    }
    fuegosVistos_ = std::move(presentes);
}

void BotJugador::empiezaTiro(engine::Input& input, engine::Scene& scene,
                             GeneradorAtacantes& generador) {
    // Press at the middle of the width: the slide then has room both ways.
    if (!apuntaPuntero(input, scene, generador, 0.0f, true))
        return;
    atacante_ = generador.cloneAtacante;
    cargadoEn_ = -1.0;
    planEn_ = -1.0;
    listoDesde_ = -1.0;
    giroPensado_ = -90.0f;
    // A finger lands a little off where it means to, a new amount each shot (Box-Muller).
    const double u1 = (static_cast<double>(siguienteAzar(estadoAzar_) >> 11) + 0.5) * 0x1.0p-53;
    const double u2 = static_cast<double>(siguienteAzar(estadoAzar_) >> 11) * 0x1.0p-53;
    const double radio = std::sqrt(-2.0 * engine::portable::log(u1));
    errorToque_ = kErrorToque * static_cast<float>(radio * engine::portable::cos(2.0 * M_PI * u2));
    // Its sense of when the ball will meet the rods is off too, by one amount for the shot.
    errorTiempo_ = kErrorTiempo * radio * engine::portable::sin(2.0 * M_PI * u2);
    fase_ = Fase::Apuntando;
}

void BotJugador::sigueTiro(engine::Input& input, engine::Scene& scene,
                           GeneradorAtacantes& generador) {
    if (generador.cloneAtacante != atacante_ || !generador.bolaPegadoCuerpo ||
        !generador.haHechoClickPrimero) {
        // The striker went, or the press was not taken: let go and wait for the next one.
        input.releasePointer();
        fase_ = Fase::Esperando;
        return;
    }
    fase_ = Fase::Cargando;
    const double ahora = scene.time().time;
    const double dt = std::max(scene.time().deltaTime, 1e-3);
    const float carga = generador.tiempoCrecimientoFlecha;
    // It looks at the rods now and then and reckons where they are in between.
    const bool mira = ahora >= planEn_;
    if (mira) {
        miraBarras(scene);
        vistoEn_ = ahora;
        planEn_ = ahora + kIntervaloPlan;
    }
    const Tiro tiro = tiroDe(generador);
    const double desdeVistas = ahora - vistoEn_;
    if (generador.tiempoDesdeCreacion >= carga) {
        if (cargadoEn_ < 0.0)
            cargadoEn_ = ahora;
        // The aim it meant on the last held frame is the one a release now shoots (its hand's
        // error aside, which it cannot see).
        const float ahoraHolgura =
            holgura(barras_, tiro, giroPensado_, desdeVistas + dt + errorTiempo_);
        if (ahoraHolgura >= kHolguraMinima || ahora - cargadoEn_ >= kEsperaMaxima) {
            input.releasePointer();
            ++disparos_;
            // The spawner takes no touch until its next striker stands, which may reuse the
            // memory of this one: forget it rather than compare it.
            atacante_ = nullptr;
            fase_ = Fase::Esperando;
            return;
        }
    }
    if (!mira)
        return;  // the finger stays where it is until the next look
    // Aim for a release once the charge is full (at the earliest on the frame after next).
    const double quedan = std::max(0.0, static_cast<double>(carga - generador.tiempoDesdeCreacion));
    const Apunte apunte = mejorApunte(barras_, generador, tiro, quedan + 2.0 * dt + errorTiempo_);
    if (apuntaPuntero(input, scene, generador,
                      generador.posicionZclick + apunte.deslizamiento + errorToque_, false))
        giroPensado_ = GeneradorAtacantes::GiroPorDeslizamiento(
            apunte.deslizamiento, generador.diferenciaMaximaZRotacion);
}

void BotJugador::miraBarras(engine::Scene& scene) {
    std::size_t vistas = 0;
    scene.findObjectsOfType(barrasEscena_);
    for (Barra* barra : barrasEscena_) {
        if (vistas == barras_.size())
            barras_.emplace_back();
        BarraVista& vista = barras_[vistas];
        vista.figuras.clear();
        vista.velocidad = barra->enabled() ? barra->velocidadBarra : 0.0f;
        // The rod turns back where its outermost collider (a figure, or an end stop that only
        // the walls feel) meets a wall; only the figures stand in a ball's way.
        float zMin = 1e9f, zMax = -1e9f;
        barra->gameObject().getComponentsInChildren(colisionadores_);
        for (const engine::BoxCollider* colisionador : colisionadores_) {
            const engine::Bounds b = colisionador->bounds();
            zMin = std::min(zMin, b.min().z);
            zMax = std::max(zMax, b.max().z);
            if (scene.layers().name(colisionador->gameObject().layer()) == "Barras")
                vista.figuras.push_back({b.min().x, b.max().x, b.min().z, b.max().z});
        }
        if (vista.figuras.empty())
            continue;  // its slot takes the next rod
        vista.bajo = -GeometriaMesa::kMitadAncho - zMin;
        vista.alto = GeometriaMesa::kMitadAncho - zMax;
        ++vistas;
    }
    barras_.resize(vistas);
}

BotJugador::Tiro BotJugador::tiroDe(const GeneradorAtacantes& generador) {
    Tiro tiro;
    if (generador.cloneAtacante)
        tiro.s = generador.cloneAtacante->transform().position();
    tiro.bola = generador.cloneBall ? generador.cloneBall->getComponent<Ball>() : nullptr;
    if (tiro.bola) {
        tiro.velocidad = tiro.bola->ballSpeed;
        tiro.arrastre = tiro.bola->solidoRigido ? tiro.bola->solidoRigido->drag() : 0.0f;
    }
    return tiro;
}

std::optional<double> BotJugador::tiempo(float distancia, float velocidad, float arrastre) {
    // memcpy rather than std::bit_cast: the browser build's standard library has none.
    const auto bits = [](float value) {
        std::uint32_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        return word;
    };
    const std::uint32_t mezcla = bits(distancia) * 0x9E3779B1u ^ bits(velocidad) * 0x85EBCA77u ^
                                 bits(arrastre) * 0xC2B2AE3Du;
    TiempoVisto& visto = tiemposVistos_[(mezcla ^ (mezcla >> 15)) % kTiemposVistos];
    if (!visto.lleno || bits(visto.distancia) != bits(distancia) ||
        bits(visto.velocidad) != bits(velocidad) || bits(visto.arrastre) != bits(arrastre)) {
        const std::optional<double> t = tiempoRecorrido(distancia, velocidad, arrastre);
        visto = TiempoVisto{true, distancia, velocidad, arrastre, t.has_value(), t.value_or(0.0)};
    }
    return visto.llega ? std::optional<double>(visto.segundos) : std::nullopt;
}

BotJugador::Apunte BotJugador::mejorApunte(const std::vector<BarraVista>& barras,
                                           const GeneradorAtacantes& generador, const Tiro& tiro,
                                           double retraso) {
    const engine::Vec3 s = tiro.s;
    std::vector<Apunte> apuntes;
    const float borde = GeometriaMesa::kMitadPorteria - GeometriaMesa::kRadioBola - kMargenPoste;
    for (int i = 0; i < kApuntesPorteria; ++i) {
        const float z = -borde + 2.0f * borde * static_cast<float>(i) / (kApuntesPorteria - 1);
        const float theta =
            engine::portable::atan2(GeometriaMesa::kXPorteria - s.x, z - s.z) * engine::kRadToDeg;
        Apunte apunte;
        apunte.deslizamiento =
            GeneradorAtacantes::DeslizamientoPorGiro(theta, generador.diferenciaMaximaZRotacion);
        const float zToque = generador.posicionZclick + apunte.deslizamiento;
        if (zToque < generador.limiteZinferior || zToque > generador.limiteZsuperior)
            continue;  // the touch would be clamped short of this aim
        apunte.holgura = holgura(barras, tiro, theta, retraso);
        apuntes.push_back(apunte);
    }
    if (apuntes.empty())
        return {};
    float mejor = -1e9f;
    for (const Apunte& a : apuntes)
        mejor = std::max(mejor, a.holgura);
    std::vector<const Apunte*> empatados;
    for (const Apunte& a : apuntes)
        if (a.holgura >= mejor - kEmpate)
            empatados.push_back(&a);
    return *empatados[siguienteAzar(estadoAzar_) % empatados.size()];
}

float BotJugador::holgura(const std::vector<BarraVista>& barras, const Tiro& tiro, float theta,
                          double retraso) {
    if (!tiro.bola)
        return -1.0f;
    const float r = theta * engine::kDegToRad;
    const engine::Vec3 direccion{engine::portable::sin(r), 0.0f, engine::portable::cos(r)};
    if (!(direccion.x < -0.05f))
        return -1.0f;
    const engine::Vec3 salida =
        tiro.s + direccion * GeneradorAtacantes::kDistanciaDelante;  // where the held frame puts it
    const float velocidad = tiro.velocidad;
    const float arrastre = tiro.arrastre;
    const float radio = GeometriaMesa::kRadioBola;
    const float pendiente = direccion.z / direccion.x;  // z per unit of x travelled

    // It must reach the goal mouth and pass inside the posts.
    const float zPorteria = salida.z + (GeometriaMesa::kXPorteria - salida.x) * pendiente;
    if (std::fabs(zPorteria) > GeometriaMesa::kMitadPorteria - radio)
        return -1.0f;
    const float longitud = (salida.x - GeometriaMesa::kXPorteria) / -direccion.x;
    if (!tiempo(longitud, velocidad, arrastre))
        return -1.0f;

    float peor = kHolguraLibre;
    for (const BarraVista& barra : barras) {
        for (const FiguraVista& figura : barra.figuras) {
            // The stretch of the shot during which the ball overlaps the figure's x.
            const float xEntra = figura.xMax + radio;
            const float xSale = figura.xMin - radio;
            if (xSale >= salida.x)
                continue;  // behind the ball
            for (float x : {xEntra, (xEntra + xSale) / 2.0f, xSale}) {
                x = std::min(x, salida.x);
                const auto t = tiempo((salida.x - x) / -direccion.x, velocidad, arrastre);
                if (!t)
                    return -1.0f;
                const float zBola = salida.z + (x - salida.x) * pendiente;
                const float u =
                    desplazamientoBarra(barra.velocidad, retraso + *t, barra.bajo, barra.alto);
                const float lejos = std::max(figura.zMin + u - zBola, zBola - (figura.zMax + u));
                peor = std::min(peor, lejos - radio);
            }
        }
    }
    return peor;
}

bool BotJugador::apuntaPuntero(engine::Input& input, engine::Scene& scene,
                               const GeneradorAtacantes& generador, float z, bool pulsa) {
    const engine::Camera* camara = engine::Camera::main(scene);
    if (!camara)
        return false;
    z = std::clamp(z, generador.limiteZinferior, generador.limiteZsuperior);
    const engine::Vec2 pantalla{static_cast<float>(scene.screen().width),
                                static_cast<float>(scene.screen().height)};
    for (float x : kXToques) {
        const engine::Vec3 p =
            camara->worldToScreenPoint({x, GeometriaMesa::kAlturaMesa, z}, pantalla);
        if (p.z <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x > pantalla.x || p.y > pantalla.y)
            continue;
        const engine::Vec2 punto{p.x, p.y};
        // Nor where a control lies over the table (a banner): that press would be the control's.
        if (const auto* ui = scene.findSystem<engine::UiSystem>(); ui && ui->targetAt(punto))
            continue;
        // Like a person, touch where the table itself shows, not a ball or a figure on it.
        const auto impacto = engine::Physics::raycast(scene, camara->screenPointToRay(punto));
        if (!impacto || std::fabs(impacto->point.z - z) > 1e-3f ||
            std::fabs(impacto->point.y - GeometriaMesa::kAlturaMesa) > 1e-3f)
            continue;
        if (pulsa)
            input.pressPointer(punto);
        else
            input.movePointer(punto);
        return true;
    }
    return false;
}

}  // namespace volandra
