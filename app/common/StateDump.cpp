#include "app/common/StateDump.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"

namespace volandra::app {

namespace {
std::string typeName(const engine::Component& component) {
    const char* mangled = typeid(component).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}
}  // namespace

nlohmann::json dumpState(engine::Scene& scene) {
    nlohmann::json state;
    state["scene"] = scene.sceneManager().activeSceneName();
    state["frame"] = scene.time().frameCount;
    state["time"] = scene.time().time;
    state["timeScale"] = scene.time().timeScale;
    state["puntuacion"] = ClaseEstatica::Puntuacion();
    state["numeroAnuncios"] = ClaseEstatica::DameNumeroAnuncios();
    state["tiempoUltimoAnuncio"] = ClaseEstatica::DameTiempoUltimoAnuncio();
    // The game's stored preferences as the game reads them (a key stored with another type
    // than the game's reads as its default here too).
    state["preferencias"] = {
        {"user_name", PlayerPrefsController::GetUserName()},
        {"music_volume", PlayerPrefsController::GetMusicVolume()},
        {"fx_volume", PlayerPrefsController::GetFXVolume()},
        {"score_max", PlayerPrefsController::GetMaxScore()},
        {"skip_help", PlayerPrefsController::GetSkipHelp()},
        {"numero_ejecuciones", PlayerPrefsController::DameNumeroEjecuciones()},
        {"dificultad_actual", PlayerPrefsController::GetDificultad()},
        {"gdpr_respuesta", PlayerPrefsController::GetGDPR()},
        {"dado_play", PlayerPrefsController::GetDadoPlay()},
    };
    nlohmann::json objects = nlohmann::json::array();
    for (engine::GameObject* object : scene.objects()) {
        nlohmann::json entry;
        entry["name"] = object->name();
        entry["tag"] = object->tag();
        entry["layer"] = scene.layers().name(object->layer());
        entry["active"] = object->activeInHierarchy();
        const engine::Vec3 p = object->transform().position();
        entry["position"] = {p.x, p.y, p.z};
        if (engine::Transform* parent = object->transform().parent()) {
            entry["parent"] = parent->gameObject().name();
        }
        nlohmann::json components = nlohmann::json::array();
        for (const auto& component : object->components())
            components.push_back(typeName(*component));
        entry["components"] = components;
        if (auto* text = object->getComponent<engine::Text>()) {
            entry["text"] = text->text;
            entry["color"] = {text->color.r, text->color.g, text->color.b, text->color.a};
        }
        objects.push_back(std::move(entry));
    }
    state["objects"] = std::move(objects);
    return state;
}

}  // namespace volandra::app
