#pragma once
// The game's real scenes on the scene fixture, for the front end's tests: every scene
// registered, a recording operating system, preference writes kept in order, the back key on a
// chosen frame, and clicks and slider moves by object name as a script would make them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/services/OperatingSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/EscenaPrueba.h"
#include "game/menus/LevelLoader.h"
#include "game/scenes/GameScenes.h"

namespace volandra::prueba {

/// Memory preferences that also keep the keys written, in order.
class PrefsEnOrden : public engine::MemoryPrefsStore {
  public:
    std::vector<std::string> escritas;
    void setInt(const std::string& key, std::int32_t value) override {
        escritas.push_back(key);
        MemoryPrefsStore::setInt(key, value);
    }
    void setFloat(const std::string& key, float value) override {
        escritas.push_back(key);
        MemoryPrefsStore::setFloat(key, value);
    }
    void setString(const std::string& key, const std::string& value) override {
        escritas.push_back(key);
        MemoryPrefsStore::setString(key, value);
    }
};

struct EscenasMenu {
    /// The frame time every step uses, seconds.
    static constexpr double kDt = 1.0 / 60.0;

    EscenaPrueba e;
    PrefsEnOrden prefs;
    PlayerPrefsController::ScopedStore prefsEnUso{prefs};
    engine::RecordingOperatingSystem os{&e.trace};
    bool atrasEnEsteFrame = false;

    EscenasMenu() {
        e.services.os = &os;
        e.services.prefs = &prefs;
        registerGameScenes(e.s().sceneManager());
        e.s().system<engine::Input>().setSource(
            std::make_shared<EntradaFuncion>([this](engine::Input& input, engine::Scene&) {
                input.releaseKey(engine::Key::Escape);
                if (atrasEnEsteFrame)
                    input.pressKey(engine::Key::Escape);
                atrasEnEsteFrame = false;
            }));
    }
    ~EscenasMenu() {
        e.s().time().timeScale = 1.0;
        // The scenes go while this fixture's preferences are still the ones in use.
        e.scene.reset();
    }

    engine::Scene& s() { return e.s(); }
    const std::string& activa() { return s().sceneManager().activeSceneName(); }

    /// Asks for `nombre` and runs the frame that loads it (and starts its components).
    void carga(const std::string& nombre) {
        s().sceneManager().loadScene(nombre);
        frame();
    }
    void frame() { e.frames(1, kDt); }
    /// Runs frames up to (and including) the first whose game clock reaches `segundos`.
    void hasta(double segundos) {
        while (s().time().time + 1e-9 < segundos)
            frame();
    }
    /// The back key goes down in the next frame, which is run.
    void atras() {
        atrasEnEsteFrame = true;
        frame();
    }

    template <typename T>
    T& llamado(const std::string& nombre) {
        for (engine::GameObject* objeto : e.llamados(nombre))
            if (T* componente = objeto->getComponent<T>())
                return *componente;
        ADD_FAILURE() << "no " << nombre;
        throw std::runtime_error("no " + nombre);
    }
    /// Clicks the button called `nombre` (as `click NAME` does) and runs the next frame, which
    /// carries out a scene load the click asked for.
    void pulsa(const std::string& nombre) {
        EXPECT_TRUE(llamado<engine::Button>(nombre).click()) << nombre;
        frame();
    }
};

}  // namespace volandra::prueba
