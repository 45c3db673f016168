#include "engine/ui/LabelTrace.h"

#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Trace.h"
#include "engine/ui/Text.h"

namespace engine {

void LabelTrace::animate(double /*deltaTime*/) {
    Trace* trace = scene_->services().trace;
    if (!trace)
        return;
    std::unordered_set<const Text*> live;
    for (Text* label : scene_->findObjectsOfType<Text>()) {
        live.insert(label);
        const GameObject& object = label->gameObject();
        auto it = shown_.find(label);
        // A label freed and another made at the same address counts as new when its object or
        // name differ; one that matches in both and shows the same is taken as unchanged.
        if (it != shown_.end() && it->second.object == &object &&
            it->second.name == object.name() && it->second.text == label->text &&
            it->second.color == label->color)
            continue;
        shown_[label] = {&object, object.name(), label->text, label->color};
        trace->record(
            "label", {{"object", object.name()},
                      {"text", label->text},
                      {"color", {label->color.r, label->color.g, label->color.b, label->color.a}}});
    }
    // Labels gone from the screen are forgotten, so one that comes back is recorded again.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (live.count(it->first))
            ++it;
        else
            it = shown_.erase(it);
    }
}

}  // namespace engine
