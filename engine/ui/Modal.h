#pragma once
// Marks a canvas as modal: while its object is active, the overlay under it and the game beneath
// get no input at all, as with a phone's full-screen advert or a pause panel. The pointer hits
// only the controls of this canvas and of canvases drawn above it; a press anywhere else is
// swallowed, and a press under way when the modal opens stays away from the game up to its
// release. Every key, the secondary button and the axes are held from the game too
// (Input::holdFrame); the back key (Escape) goes to the modal's back listeners instead. With
// several modals up, the one drawn on top holds the input.

#include <functional>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Canvas;

class Modal : public Component {
  public:
    /// Called, in the order added, when the back key goes down while this modal holds the input.
    /// Listeners are copied with the component; re-add them when they capture their owner.
    void addBackListener(std::function<void()> listener) {
        backListeners_.push_back(std::move(listener));
    }
    /// Tells the back listeners; the UI system calls it.
    void back();

    /// The canvas on the same object, which the modal holds the input for; null when missing.
    Canvas* canvas() const;

  private:
    std::vector<std::function<void()>> backListeners_;
};

}  // namespace engine
