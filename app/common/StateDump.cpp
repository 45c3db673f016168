/*
 * Builds one JSON tree from a scene: run-wide values at the top level, then an "objects" array
 * with one entry per object. Component names come from runtime type information, so a component
 * needs no name of its own to be listed.
 */
#include "app/common/StateDump.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Scene.h"
#include "engine/platform/GameDescription.h"
#include "engine/ui/Text.h"

namespace volandra::app {

namespace {
std::string typeName(const engine::Component& component) {
    const char* mangled = typeid(component).name();
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter; the returned
    // std::string copies the text before that buffer goes.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}
}  // namespace

nlohmann::json dumpState(engine::Scene& scene, const engine::GameDescription& game) {
    nlohmann::json state;
    state["scene"] = scene.sceneManager().activeSceneName();
    state["frame"] = scene.time().frameCount;
    state["time"] = scene.time().time;
    state["timeScale"] = scene.time().timeScale;
    // Runs before "objects" is stored: the hook can add to or replace the four keys above, but an
    // "objects" key of its own would be overwritten.
    if (game.dumpState)
        game.dumpState(state);
    // Made an array explicitly, so a scene without objects dumps [] and not null.
    nlohmann::json objects = nlohmann::json::array();
    for (engine::GameObject* object : scene.objects()) {
        nlohmann::json entry;
        entry["name"] = object->name();
        entry["tag"] = object->tag();
        entry["layer"] = scene.layers().name(object->layer());
        entry["active"] = object->activeInHierarchy();
        const engine::Vec3 p = object->transform().position();
        entry["position"] = {p.x, p.y, p.z};
        // A root object gets no "parent" key at all.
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
