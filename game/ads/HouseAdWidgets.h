#pragma once
// The controls that the house adverts' banner and cards are made of, laid out for a screen 360
// density-independent pixels wide and scaled to the real one.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

namespace volandra::house_ads {

// Drawn above the game's own overlays; the full-screen cards above the banner.
constexpr int kBannerSortingOrder = 900;
constexpr int kCardSortingOrder = 1000;
constexpr float kLayoutWidthDp = 360.0f;

/// Screen pixels per layout pixel.
float screenScale(const engine::Scene& scene);
engine::Vec2 screenSize(const engine::Scene& scene);

/// A control of type W on a new object `name` under `parent`, placed by anchor.
template <typename W>
W& addWidget(engine::Scene& scene, engine::GameObject& parent, const std::string& name) {
    engine::GameObject& object = scene.createObject(name, &parent.transform());
    W& widget = object.addComponent<W>();
    widget.anchored = true;
    return widget;
}

/// Places `widget` at `anchor` (fractions of the screen) plus `offset` pixels, `size` pixels.
void place(engine::Widget& widget, engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size);
engine::Text& addLabel(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                       const std::string& text, engine::Vec4 colour, bool bold);
/// A button with a caption (none when `caption` is empty) on a child object "<name>Caption".
engine::Button& addButton(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                          const std::string& caption, engine::Vec4 face,
                          engine::Vec4 captionColour);
/// Sizes a button's caption to its face.
void placeCaption(engine::Button& button, float fontSize);

}  // namespace volandra::house_ads
