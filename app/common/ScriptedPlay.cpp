#include "app/common/ScriptedPlay.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"

namespace volandra::app {

namespace {

/// Whether an active, enabled component of the scene has not had its start() yet.
bool awaitsStart(const engine::Scene& scene) {
    for (const engine::GameObject* object : scene.objects()) {
        for (const auto& component : object->components()) {
            if (!component->started() && component->isActiveAndEnabled())
                return true;
        }
    }
    return false;
}

}  // namespace

std::vector<engine::ScriptEvent> readInputScript(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read the input script " + path);
    std::stringstream text;
    text << in.rdbuf();
    return engine::ScriptedInputSource::parse(text.str());
}

std::shared_ptr<engine::ScriptedInputSource> scriptedPlay(std::vector<engine::ScriptEvent> script,
                                                          engine::Scene& scene) {
    auto source = std::make_shared<engine::ScriptedInputSource>(std::move(script));
    std::uint64_t heldOnFrame = 0;
    source->onClick = [&scene, heldOnFrame](const std::string& name) mutable {
        const std::uint64_t frame = scene.time().frameCount;
        const bool heldLastFrame = heldOnFrame != 0 && heldOnFrame + 1 == frame;
        if (!heldLastFrame && awaitsStart(scene)) {
            heldOnFrame = frame;
            return false;
        }
        for (engine::Button* button : scene.findObjectsOfType<engine::Button>()) {
            if (button->gameObject().name() == name) {
                if (!button->click())
                    scene.log().warning("click: button \"" + name + "\" is not interactable");
                return true;
            }
        }
        scene.log().error("click: no active button called \"" + name + "\"");
        return true;
    };
    source->onFocus = [&scene](bool hasFocus) { scene.setApplicationFocus(hasFocus); };
    return source;
}

}  // namespace volandra::app
