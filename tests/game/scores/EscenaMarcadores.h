#pragma once
// A scene fixture for the online table: memory preferences bound to the game, settings with a
// score server and its key, a recording HTTP client answering from a table and a recording audio
// device, all on one trace. Frames are stepped with exact frame times.

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/services/OperatingSystem.h"
#include "engine/services/PrefsStore.h"
#include "engine/services/RecordingHttpClient.h"
#include "engine/services/Settings.h"
#include "engine/services/ShareSheet.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"

namespace volandra::prueba {

inline constexpr const char* kBase = "https://scores.test";
inline constexpr const char* kClave = "k3yK3yk3yK3yk3yK3yk3yK3";

struct EscenaMarcadores {
    engine::Trace trace;
    engine::Log log;
    engine::Services services;
    engine::Settings settings;
    engine::MemoryPrefsStore prefs;
    // The game's static state for this case alone, in use until the scene has gone.
    PlayerPrefsController::ScopedStore prefsEnUso{prefs};
    ClaseEstatica::State estado;
    ClaseEstatica::ScopedState estadoEnUso{estado};
    engine::RecordingHttpClient http{&trace};
    engine::RecordingShareSheet share{&trace};
    engine::RecordingOperatingSystem os{&trace};
    engine::RecordingAudioDevice audio{&trace};
    std::unique_ptr<engine::Scene> scene;

    explicit EscenaMarcadores(std::int32_t puntuacion = 0) {
        settings.set("score.url", kBase);
        settings.set("score.key", kClave);
        settings.set("share.store_url", "https://store.test/volandra");
        services.settings = &settings;
        services.prefs = &prefs;
        services.http = &http;
        services.share = &share;
        services.os = &os;
        services.audio = &audio;
        services.trace = &trace;
        ClaseEstatica::Puntuacion(puntuacion);
        log.startCapture();
        scene = std::make_unique<engine::Scene>(log, services);
        scene->system<engine::Input>();
        trace.setClock(&scene->time());
    }
    ~EscenaMarcadores() { scene.reset(); }

    void frames(int count, double dt = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i)
            scene->runFrame(dt);
    }
};

}  // namespace volandra::prueba
