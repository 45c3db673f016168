/*
 * Goes through the overlay's widgets in draw order, places just the rich-text labels whose text
 * contains a link tag, then ends the layouts' frame.
 */
#include "engine/render/NullRenderer.h"

#include "engine/core/Scene.h"
#include "engine/render/OverlayOrder.h"
#include "engine/ui/Text.h"

namespace engine {

void NullRenderer::render(Scene& scene) {
    for (Widget* widget : overlayDrawOrder(scene)) {
        auto* label = dynamic_cast<Text*>(widget);
        if (label && label->richText && label->text.find("<link=") != std::string::npos)
            layouts_.place(*label);
    }
    layouts_.endFrame(nullptr);
}

}  // namespace engine
