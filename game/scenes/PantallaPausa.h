#pragma once
// The match's pause: the button in the overlay's top right corner (two bars, no text, so that the
// screen's labels stay what they were) and the panel it opens, with "Resume" and "Main menu",
// bound by a Pausa component. The clock keeps clear of the button.

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace volandra {

class Pausa;

/// Adds the pause button to the overlay `canvas` (the match's, laid out for 1080 x 1920) and
/// makes the panel and the Pausa that binds them.
Pausa& creaPausa(engine::Scene& scene, engine::GameObject& canvas);

}  // namespace volandra
