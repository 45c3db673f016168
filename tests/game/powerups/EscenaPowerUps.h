#pragma once
// Scene fixtures for the power-ups.
//
// EscenaGenerador: a spawner alone in a scene, with plain box templates (no components, so that
// a box stays until a case removes it and no draw but the spawner's own is made), for the
// spawner's timing and draws.
//
// EscenaCajas: the match's table with its rods taken off, the score keeper and the clock with
// their pop-up labels, and the match's own power-ups (construyePowerUps) with production
// pushed far off, so that a case places boxes and balls itself.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/CuentaAtras.h"
#include "game/core/EscenaPrueba.h"
#include "game/core/Puntuacion.h"
#include "game/powerups/GeneradorPowerUps.h"
#include "game/scenes/Mesa.h"
#include "game/scenes/PowerUpsJuego.h"
#include "game/table/Ball.h"
#include "game/table/EscenaMesa.h"

namespace volandra::prueba {

struct EscenaGenerador {
    EscenaPrueba e;
    GeneradorPowerUps* g = nullptr;

    explicit EscenaGenerador(std::uint64_t semilla = 1) : e(semilla) {
        g = &e.s().createObject("GeneradorPowerUps").addComponent<GeneradorPowerUps>();
    }

    engine::Scene& s() { return e.s(); }
    /// A plain box template called `nombre`, tagged `etiqueta` when one is given.
    const engine::Template* plantilla(const std::string& nombre, const char* etiqueta = nullptr) {
        engine::Template& t = s().createTemplate(nombre);
        if (etiqueta)
            t.root().setTag(etiqueta);
        return &t;
    }
    /// The spawner's children (boxes and extra balls), by name.
    std::vector<std::string> hijos() const {
        std::vector<std::string> nombres;
        for (engine::Transform* hijo : g->transform().children())
            nombres.push_back(hijo->gameObject().name());
        return nombres;
    }
    /// Removes every child at the end of the next frame.
    void vacia() {
        for (engine::Transform* hijo : g->transform().children())
            s().destroy(hijo->gameObject());
    }
    int mensajes() const { return e.log.count(GeneradorPowerUps::kMensajeYaHayPowerUp); }
};

struct EscenaCajas {
    EscenaMesa m;
    GeneradorPowerUps* g = nullptr;
    Puntuacion* puntuacion = nullptr;
    CuentaAtras* reloj = nullptr;

    EscenaCajas() {
        m.quitaBarras();
        engine::Scene& escena = m.s();
        engine::GameObject& canvas = m.e.canvas();
        engine::GameObject& marcador = escena.createObject("Puntuacion", &canvas.transform());
        puntuacion = &marcador.addComponent<Puntuacion>();
        puntuacion->puntuacionPantalla = &m.e.plantillaEtiqueta("EtiquetaPuntos");
        engine::GameObject& objetoReloj = escena.createObject("CuentaAtras", &canvas.transform());
        reloj = &objetoReloj.addComponent<CuentaAtras>();
        reloj->segundosPantalla = &m.e.plantillaEtiqueta("EtiquetaSegundos");
        reloj->segundosRestantes = 30;
        g = &construyePowerUps(escena, m.mesa);
        g->tiempoCrearCaja = 1e6f;  // cases place their own boxes
        m.frames(1, kDt);
    }

    static constexpr double kDt = 0.02;
    engine::Scene& s() { return m.s(); }
    void frames(int n) { m.frames(n, kDt); }

    /// A box of the match's template `nombre` at (x, 0.822, z), made as the spawner makes it.
    engine::GameObject& caja(const std::string& nombre, float x = -0.25f, float z = 0.0f) {
        const engine::Template* t = s().findTemplate(nombre);
        EXPECT_NE(t, nullptr) << nombre;
        return s().instantiate(*t, {x, g->posicionYOriginal, z}, engine::identityRotation(),
                               &g->transform());
    }
    /// A match ball at (x, 0.792, z) sent along `direccion` (at 1 unit per second per unit);
    /// `capa` overrides its layer.
    engine::GameObject& bola(float x, float z, engine::Vec3 direccion, int capa = -1) {
        engine::GameObject& b =
            s().instantiate(*m.mesa.bola, {x, 0.792f, z}, engine::identityRotation());
        if (capa >= 0)
            b.setLayer(capa);
        b.getComponent<Ball>()->daleVelocidad(direccion);
        return b;
    }
    int vivos(const std::string& nombre) const {
        return static_cast<int>(m.e.llamados(nombre).size());
    }
};

}  // namespace volandra::prueba
