/*
 * Gathers the widgets into one list by sorting the canvases and then walking the object tree of
 * each. An inactive object ends the walk of its branch, while a disabled widget is only left out
 * itself and the objects below it are still visited.
 */
#include "engine/ui/OverlayOrder.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {

void collectWidgets(const GameObject& object, std::vector<Widget*>& out) {
    if (!object.activeInHierarchy())
        return;
    // An object's own widgets go in before those of its children, so the children lie above it.
    for (const auto& component : object.components()) {
        if (auto* widget = dynamic_cast<Widget*>(component.get()); widget && widget->enabled())
            out.push_back(widget);
    }
    for (Transform* child : object.transform().children()) {
        // A nested canvas is a layer of its own, ordered with the others.
        if (!child->gameObject().getComponent<Canvas>())
            collectWidgets(child->gameObject(), out);
    }
}

}  // namespace

std::vector<Widget*> overlayDrawOrder(const Scene& scene) {
    std::vector<Canvas*> canvases;
    for (Canvas* canvas : scene.findObjectsOfType<Canvas>()) {
        if (canvas->enabled())
            canvases.push_back(canvas);
    }
    // The sort is stable, so canvases with equal sortingOrder keep the order in which the scene
    // lists them.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    std::vector<Widget*> widgets;
    for (Canvas* canvas : canvases)
        collectWidgets(canvas->gameObject(), widgets);
    return widgets;
}

}  // namespace engine
