/*
 * Creates, styles and positions the controls of the house adverts. The add functions make a child
 * object and set its look but not its place; callers then give it an anchor, offset and size
 * through place(), which only overwrites fields and so can be repeated every frame.
 */
#include "game/ads/HouseAdWidgets.h"

#include "engine/core/Scene.h"

namespace volandra::house_ads {

float screenScale(const engine::Scene& scene) {
    // Only the width counts: 1080 pixels over 360 gives 3, whatever the screen's height.
    return static_cast<float>(scene.screen().width) / kLayoutWidthDp;
}

engine::Vec2 screenSize(const engine::Scene& scene) {
    return engine::Vec2(static_cast<float>(scene.screen().width),
                        static_cast<float>(scene.screen().height));
}

void place(engine::Widget& widget, engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2 size) {
    widget.anchor = anchor;
    widget.anchorOffset = offset;
    widget.size = size;
}

engine::Text& addLabel(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                       const std::string& text, engine::Vec4 colour, bool bold) {
    engine::Text& label = addWidget<engine::Text>(scene, parent, name);
    label.text = text;
    label.color = colour;
    label.bold = bold;
    return label;
}

engine::Button& addButton(engine::Scene& scene, engine::GameObject& parent, const std::string& name,
                          const std::string& caption, engine::Vec4 face,
                          engine::Vec4 captionColour) {
    engine::Button& button = addWidget<engine::Button>(scene, parent, name);
    button.color = face;
    if (!caption.empty())
        addLabel(scene, button.gameObject(), name + "Caption", caption, captionColour, true);
    return button;
}

void placeCaption(engine::Button& button, float fontSize) {
    if (engine::Text* caption = button.gameObject().getComponentInChildren<engine::Text>(true)) {
        // Copies the button's current placement, so the button itself must be placed before this
        // call. A button made without a caption is covered by the null test.
        place(*caption, button.anchor, button.anchorOffset, button.size);
        caption->fontSize = fontSize;
    }
}

}  // namespace volandra::house_ads
