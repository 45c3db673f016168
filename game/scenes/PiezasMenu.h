#pragma once
// The pieces the menu scenes are made of, in the match's bright arcade look: the match's table in
// its dark room behind a canvas laid out for the phone's 1080 x 1920 (it scales down whole in a
// smaller or landscape window), big rounded buttons with dark captions, bold white labels, sliders,
// the background music and the scene's LevelLoader.

#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Scene;
class Slider;
class Text;
class Transform;
}  // namespace engine

namespace volandra::menu {

/// Face colours of the buttons.
inline const engine::Vec4 kAmarillo{1.0f, 0.82f, 0.18f, 1.0f};
inline const engine::Vec4 kBlanco{0.96f, 0.96f, 0.96f, 1.0f};
inline const engine::Vec4 kVerde{0.45f, 0.9f, 0.45f, 1.0f};
/// The translucent dark of the panels behind the menus' controls, and its denser form under a
/// paragraph or a table of small type, which the table's rods behind would otherwise cross.
inline const engine::Vec4 kColorPanel{0.04f, 0.1f, 0.22f, 0.62f};
inline const engine::Vec4 kColorPanelDenso{0.04f, 0.1f, 0.22f, 0.8f};
/// Secondary lines (a summary, a slider's steps, the best score) beside the white labels.
inline const engine::Vec4 kTextoSecundario{0.85f, 0.9f, 1.0f, 1.0f};
/// The buttons' captions.
inline const engine::Vec4 kTinta{0.1f, 0.1f, 0.12f, 1.0f};
/// Link colour inside rich text.
inline constexpr const char* kColorEnlace = "#FFD633";

/// The camera behind the overlay, in the match's dark room.
void creaCamara(engine::Scene& scene);
/// The camera with the match's dressed table under it: the camera circles the table slowly and
/// the rods slide to and fro. The table only draws (its colliders, bodies and rod drivers are
/// switched off and it has no striker spawner), so nothing on it plays.
void creaCamaraConMesa(engine::Scene& scene);
/// A translucent dark panel centred on `anchor`, `size` pixels, that keeps the texts and
/// buttons over it legible against the table behind. Made before them, so it draws under them.
/// On a screen taller than 9:16 it keeps the share of the height `size` has at 9:16, as the
/// controls anchored over it spread with the height.
engine::Image& creaFondoPanel(engine::Scene& scene, engine::Transform& canvas, engine::Vec2 anchor,
                              engine::Vec2 size);
/// The overlay tagged "canvas", laid out for 1080 x 1920. Returns its transform.
engine::Transform& creaCanvas(engine::Scene& scene);
/// The background music object (its source starts only when the main menu or the match starts
/// it). Made before the scene's other objects, so that they find it when they are created.
void creaMusica(engine::Scene& scene);
/// The scene's LevelLoader.
void creaLevelLoader(engine::Scene& scene);

/// A bold label centred on `anchor` (fractions of the screen), `width` pixels wide; its lines
/// wrap at that width.
engine::Text& creaTexto(engine::Scene& scene, engine::Transform& canvas, const std::string& nombre,
                        const std::string& texto, engine::Vec2 anchor, float fontSize,
                        float width = 960.0f);
/// A button called `nombre` with its caption (`captionSize` pixels high, or 0.4 of the
/// button's height), `size` pixels, centred on `anchor`; `onClick` is added as its listener
/// when given.
engine::Button& creaBoton(engine::Scene& scene, engine::Transform& canvas,
                          const std::string& nombre, const std::string& caption,
                          engine::Vec2 anchor, engine::Vec2 size, engine::Vec4 color,
                          std::function<void()> onClick = {}, float captionSize = 0.0f);
/// A slider from `min` to `max`, 760 pixels wide, centred on `anchor`.
engine::Slider& creaSlider(engine::Scene& scene, engine::Transform& canvas,
                           const std::string& nombre, engine::Vec2 anchor, float min, float max,
                           bool wholeNumbers = false);
/// A rich-text line whose <link=…> parts open their addresses when tapped.
engine::Text& creaEnlace(engine::Scene& scene, engine::Transform& canvas, const std::string& nombre,
                         const std::string& richText, engine::Vec2 anchor, float fontSize);

}  // namespace volandra::menu
