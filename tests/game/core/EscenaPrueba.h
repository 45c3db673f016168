#pragma once
// A scene fixture for the match's counters and controller: a log, a recording audio device and
// analytics on one trace, memory preferences bound to the game, and helpers that build only the
// objects a case needs and step frames of exact length.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/services/Analytics.h"
#include "engine/services/PrefsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"

namespace volandra::prueba {

/// An input source that runs a function each frame (a key down on a chosen frame, say).
class EntradaFuncion : public engine::InputSource {
  public:
    explicit EntradaFuncion(std::function<void(engine::Input&, engine::Scene&)> f)
        : f_(std::move(f)) {}
    void poll(engine::Input& input, engine::Scene& scene) override { f_(input, scene); }

  private:
    std::function<void(engine::Input&, engine::Scene&)> f_;
};

struct EscenaPrueba {
    engine::Trace trace;
    engine::Log log;
    engine::Services services;
    engine::RecordingAudioDevice audio{&trace};
    engine::RecordingAnalytics analytics{&trace};
    engine::MemoryPrefsStore prefs;
    // The game's static state for this case alone: its own preferences and a fresh
    // ClaseEstatica (or a run's, given), in use until the scene has gone.
    PlayerPrefsController::ScopedStore prefsEnUso{prefs};
    ClaseEstatica::State estado;
    ClaseEstatica::ScopedState estadoEnUso;
    std::unique_ptr<engine::Scene> scene;

    /// `semilla` seeds the scene's random source, as --seed does a program's. `ejecucion` is the
    /// ClaseEstatica state of a run that goes on across fixtures made one after another (the
    /// advert pacing of several matches); without one the fixture's own, fresh, is used.
    explicit EscenaPrueba(std::uint64_t semilla = 1, ClaseEstatica::State* ejecucion = nullptr)
        : estadoEnUso(ejecucion ? *ejecucion : estado) {
        services.audio = &audio;
        services.analytics = &analytics;
        services.prefs = &prefs;
        services.trace = &trace;
        prefs.setFloat("fx_volume", 0.5f);
        log.startCapture();
        scene = std::make_unique<engine::Scene>(log, services, semilla);
        trace.setClock(&scene->time());
    }
    ~EscenaPrueba() { scene.reset(); }

    engine::Scene& s() { return *scene; }

    /// Runs `n` frames of `dt` seconds each.
    void frames(int n, double dt) {
        for (int i = 0; i < n; ++i)
            scene->runFrame(dt);
    }

    /// The overlay tagged "canvas".
    engine::GameObject& canvas() {
        engine::GameObject& object = scene->createObject("Canvas");
        object.setTag("canvas");
        object.addComponent<engine::Canvas>();
        return object;
    }

    /// A label template: a Text at the template root's own position (the overlay's centre).
    engine::Template& plantillaEtiqueta(const std::string& nombre) {
        engine::Template& plantilla = scene->createTemplate(nombre);
        plantilla.root().addComponent<engine::Text>();
        return plantilla;
    }

    /// Objects called `nombre`, in creation order.
    std::vector<engine::GameObject*> llamados(const std::string& nombre) const {
        std::vector<engine::GameObject*> found;
        for (engine::GameObject* object : scene->objects())
            if (object->name() == nombre)
                found.push_back(object);
        return found;
    }

    /// One-shot sounds recorded so far, by clip name.
    std::vector<std::string> sonidos() const {
        std::vector<std::string> clips;
        for (const auto& event : trace.eventsOf("sound"))
            if (event.value("event", "") == "one_shot")
                clips.push_back(event.value("clip", ""));
        return clips;
    }
};

}  // namespace volandra::prueba
