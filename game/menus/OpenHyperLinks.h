#pragma once
// On a rich-text label: a tap on one of its <link=ADDRESS> links opens the address with the
// system (a web page in the browser). Only http and https addresses are opened; any other is
// logged and left alone, so that a label's text cannot start a program or read a file.

#include "engine/core/Component.h"
#include "engine/ui/PointerClickHandler.h"

namespace engine {
class Camera;
class Canvas;
class Text;
}  // namespace engine

namespace volandra {

class OpenHyperLinks : public engine::Component, public engine::PointerClickHandler {
  public:
    /// The rich-text label on the same object, found before the first frame.
    engine::Text* textoComponente = nullptr;
    /// The camera the pointer is matched through; none on a screen overlay, which every canvas
    /// of this engine is.
    engine::Camera* camera = nullptr;
    /// The canvas on the object or its parents.
    engine::Canvas* canvas = nullptr;

    OpenHyperLinks() = default;
    OpenHyperLinks(const OpenHyperLinks& other) : engine::Component(other) {}

    void start() override;
    /// The label was tapped: opens the link under the pointer, if any. The event's point is
    /// not used; the pointer's position is.
    void onPointerClick(engine::Vec2 screenPoint) override;
};

/// Whether `address` is an http or https address (scheme in any case, something after it).
bool esDireccionWeb(const std::string& address);

}  // namespace volandra
