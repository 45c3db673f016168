/*
 * Turns the scene's widgets into plain and textured rectangles, in pixels with y up. draw() opens
 * the batch, hands each widget of overlayDrawOrder() to drawWidget() and flushes at the end;
 * drawWidget() picks a look by the widget's dynamic type and leaves text to drawLabel() and
 * drawLine(), which need a layout before they can ask for its texture. Later rectangles cover
 * earlier ones, so the order of calls within a control matters as much as the order of widgets.
 * The batch carries its current texture and clip from one call to the next.
 */
#include "engine/ui/UiOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/FlatBatch.h"
#include "engine/render/LabelLayouts.h"
#include "engine/render/LabelTextures.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LabelPlacement.h"
#include "engine/ui/OverlayOrder.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// Scales the size just as Widget::bottomLeft() and Widget::contains() do, so that the drawn
// rectangle and the one the pointer hits coincide; change them together.
Vec2 rectSize(const Widget& widget) {
    const Vec3 scale = widget.transform().lossyScale();
    return widget.size * Vec2(scale.x, scale.y);
}

Vec4 shaded(Vec4 color, float factor) {
    return Vec4(Vec3(color) * factor, color.a);
}

/// Dark text on light faces, light text on dark ones.
Vec4 inkFor(Vec4 face) {
    // Weighted brightness, green counting most and alpha not at all. A grey face of 0.5 gives 0.5
    // and gets light ink; one of 0.9 gives 0.9 and gets dark ink.
    const float luma = 0.299f * face.r + 0.587f * face.g + 0.114f * face.b;
    return luma > 0.55f ? Vec4(0.12f, 0.12f, 0.14f, 1.0f) : Vec4(0.97f, 0.97f, 0.97f, 1.0f);
}

}  // namespace

int UiOverlay::draw(Scene& scene, Vec2 screenSize, OverlayTools& tools) {
    tools.batch.begin(glm::ortho(0.0f, screenSize.x, 0.0f, screenSize.y, -1.0f, 1.0f));
    int drawn = 0;
    for (Widget* widget : overlayDrawOrder(scene)) {
        drawWidget(scene, tools, *widget);
        // Counts widgets visited, including those that end up drawing nothing, such as a label
        // without a texture.
        ++drawn;
    }
    tools.batch.flush();
    return drawn;
}

void UiOverlay::layOut(Scene& scene, LabelLayouts& layouts) {
    for (Widget* widget : overlayDrawOrder(scene)) {
        auto* label = dynamic_cast<Text*>(widget);
        // A cheap filter: a label without link markup has no link areas to fill, so it is not
        // placed here, whereas drawing places each label it meets.
        if (label && label->richText && label->text.find("<link=") != std::string::npos)
            placeLabel(layouts, *label);
    }
}

// The casts are tried in order and the first match draws; a widget of none of these types draws
// nothing. Branches that draw plain shapes set texture 0 first, since the widget before may have
// left a label's texture set.
void UiOverlay::drawWidget(Scene& scene, OverlayTools& tools, Widget& widget) {
    FlatBatch& batch = tools.batch;
    const Vec2 corner = widget.bottomLeft();
    const Vec2 size = rectSize(widget);
    if (auto* label = dynamic_cast<Text*>(&widget)) {
        drawLabel(tools, *label);
    } else if (auto* image = dynamic_cast<Image*>(&widget)) {
        batch.setTexture(0);
        batch.rect(corner, size, image->color, FlatShade::RoundedRect, image->cornerRadius);
    } else if (auto* button = dynamic_cast<Button*>(&widget)) {
        const UiSystem* ui = scene.findSystem<UiSystem>();
        Vec4 face = button->color;
        // The system goes on naming the button while the press lasts, even with the pointer moved
        // off it, so it stays drawn as pressed although a release elsewhere does not click it.
        // Without a UiSystem no button looks pressed.
        const bool pressed = button->interactable && ui && ui->pressedWidget() == button;
        if (!button->interactable)
            face = Vec4(glm::mix(Vec3(face), Vec3(0.6f), 0.5f), face.a * 0.7f);
        else if (pressed)
            face = shaded(face, 0.82f);
        // Corners take 30% of the height up to 28 pixels: a button 60 high gets 18, one 120 high
        // gets 28 rather than 36.
        const float radius = std::min(size.y * 0.3f, 28.0f);
        batch.setTexture(0);
        // A darker lip under the face gives the button its depth; pressed, the face sinks most
        // of the way onto it.
        const Vec4 lip = shaded(button->interactable ? button->color : face, 0.7f);
        // The lip stays put 4 pixels down while a pressed face drops 3, so 1 pixel of it still
        // shows. For a working button its shade comes from the button's own colour, so a press
        // does not darken it too.
        batch.rect(corner - Vec2(0.0f, 4.0f), size, lip, FlatShade::RoundedRect, radius);
        batch.rect(corner - Vec2(0.0f, pressed ? 3.0f : 0.0f), size, face, FlatShade::RoundedRect,
                   radius);
    } else if (auto* slider = dynamic_cast<Slider*>(&widget)) {
        const float range = slider->maxValue - slider->minValue;
        // A zero range would divide by zero, so it shows an empty track. From 0 to 10, a value of
        // 2.5 gives 0.25 and fills 50 pixels of a 200-pixel slider.
        const float fraction =
            range != 0.0f ? std::clamp((slider->value() - slider->minValue) / range, 0.0f, 1.0f)
                          : 0.0f;
        const float track = std::max(4.0f, size.y * 0.22f);
        const float knob = size.y * 0.9f;
        const float middle = corner.y + size.y * 0.5f;
        const Vec4 dim = Vec4(0.3f, 0.32f, 0.36f, slider->color.a);
        batch.setTexture(0);
        batch.rect(Vec2(corner.x, middle - track * 0.5f), Vec2(size.x, track), dim,
                   FlatShade::RoundedRect, track * 0.5f);
        const float x = corner.x + size.x * fraction;
        batch.rect(Vec2(corner.x, middle - track * 0.5f), Vec2(x - corner.x, track), slider->color,
                   FlatShade::RoundedRect, track * 0.5f);
        // Centred on the end of the fill and drawn last to cover it; at either end of the track
        // half the knob reaches past the widget's rectangle.
        batch.rect(Vec2(x - knob * 0.5f, middle - knob * 0.5f), Vec2(knob), Vec4(1.0f),
                   FlatShade::Disc);
    } else if (auto* field = dynamic_cast<InputField*>(&widget)) {
        const Vec4 border = field->focused() ? Vec4(0.2f, 0.55f, 1.0f, 1.0f)
                                             : Vec4(0.45f, 0.47f, 0.5f, field->color.a);
        const float radius = std::min(size.y * 0.2f, 14.0f);
        batch.setTexture(0);
        // The border is a larger box drawn first, of which the field leaves a 3-pixel frame
        // visible. Its radius grows by the same 3 to keep the corners concentric.
        batch.rect(corner - Vec2(3.0f), size + Vec2(6.0f), border, FlatShade::RoundedRect,
                   radius + 3.0f);
        batch.rect(corner, size, field->color, FlatShade::RoundedRect, radius);
        const float lineHeight = size.y * 0.55f;
        const float padding = size.y * 0.25f;
        const Vec4 ink = inkFor(field->color);
        // Text longer than the field scrolls so that its end (where typing goes) stays in
        // view, and nothing is drawn outside the box.
        // A field with a label of its own leaves the text to that label (drawn above the box)
        // and only places the caret after it.
        const std::string& shown =
            field->textComponent ? field->textComponent->text : field->text();
        const float textWidth = tools.layouts.fonts().measure(shown, lineHeight, false).x;
        const float room = std::max(0.0f, size.x - 2.0f * padding);
        // The extra 4 pixels are the caret's gap and width, 2 each. A 200 by 60 field has padding
        // 15 and room 170; text 190 wide overflows by 24, so it starts 9 pixels left of the box
        // and the caret ends at 185, the right end of the room.
        const float left = corner.x + padding - std::max(0.0f, textWidth + 4.0f - room);
        batch.clip(static_cast<int>(std::floor(corner.x + padding * 0.5f)),
                   static_cast<int>(std::floor(corner.y)),
                   static_cast<int>(std::max(0.0f, std::ceil(size.x - padding))),
                   static_cast<int>(std::max(0.0f, std::ceil(size.y))));
        if (!field->textComponent)
            drawLine(tools, field->text(), ink, lineHeight, left, corner.y + size.y * 0.5f);
        // The caret shows for the first 0.6 of each second and is hidden for the rest.
        if (field->focused() && std::fmod(scene.time().realtimeSinceStartup, 1.0) < 0.6) {
            // drawLine() may have left the text's texture set.
            batch.setTexture(0);
            batch.rect(Vec2(left + textWidth + 2.0f, corner.y + size.y * 0.2f),
                       Vec2(2.0f, size.y * 0.6f), ink, FlatShade::Solid);
        }
        // Without this, widgets drawn after the field would be cut to its box.
        batch.unclip();
    }
}

void UiOverlay::drawLabel(OverlayTools& tools, Text& label) {
    const LabelLayouts::Placement placement = placeLabel(tools.layouts, label);
    if (!placement.entry)
        return;
    const std::uint32_t texture = tools.textures.textureFor(*placement.entry);
    if (!texture)
        return;
    int width = 0, height = 0;
    width = std::max(1, static_cast<int>(std::ceil(placement.entry->layout.boxWidth)));
    height = std::max(1, static_cast<int>(std::ceil(placement.entry->layout.size.y)));
    // Whole pixels keep the glyphs as sharp as they were rasterised.
    const Vec2 at(std::round(placement.bottomLeft.x), std::round(placement.bottomLeft.y));
    tools.batch.setTexture(texture);
    tools.batch.rect(at, Vec2(static_cast<float>(width), static_cast<float>(height)), Vec4(1.0f),
                     FlatShade::Texture, 0.0f, placement.entry->uvExtent,
                     placement.entry->uvOrigin);
}

void UiOverlay::drawLine(OverlayTools& tools, const std::string& text, Vec4 color, float lineHeight,
                         float left, float middleY) {
    if (text.empty())
        return;
    // The colour goes into the layout, so the rectangle below is drawn in plain white.
    LabelLayouts::Entry& entry =
        tools.layouts.layout(text, color, lineHeight, false, false, 0.0f, TextAlign::Left);
    const std::uint32_t texture = tools.textures.textureFor(entry);
    if (!texture)
        return;
    const float width = std::ceil(std::max(1.0f, entry.layout.boxWidth));
    const float height = std::ceil(std::max(1.0f, entry.layout.size.y));
    tools.batch.setTexture(texture);
    // A height of 33 centred on 130 puts the bottom at 113.5, rounded to 114, so the text starts
    // on a whole pixel.
    tools.batch.rect(Vec2(std::round(left), std::round(middleY - height * 0.5f)),
                     Vec2(width, height), Vec4(1.0f), FlatShade::Texture, 0.0f, entry.uvExtent,
                     entry.uvOrigin);
}

}  // namespace engine
