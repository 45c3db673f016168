#pragma once
// Input from the window: SDL events fed in by the window loop with handleEvent(), applied to
// engine::Input on the next poll(), in the order they came. Like the scripted source, a pointer
// (or secondary button, or key) that already went down or up this frame keeps its next edge for
// the following frame, so a press and release within one frame count as a press on that frame
// and a release on the next: no tap is lost. The primary pointer is the mouse's left button or
// the first finger down; positions are pixels of the drawable from the bottom left. Escape and
// the Android back key are both Key::Escape. Text typed goes to the focused text field, and the
// system's text input (the phone's keyboard) is on exactly while a field has the focus.

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "engine/input/Input.h"

namespace engine {

class SdlInputSource : public InputSource {
  public:
    SdlInputSource();

    /// Queues what `event` means for the game; events that mean nothing to it are ignored.
    /// SDL_QUIT is seen at once by quitRequested().
    void handleEvent(const SDL_Event& event);
    /// The drawable's size, pixels. Positions are converted with the size current at poll().
    void setDrawableSize(int width, int height);
    /// Whether the window was closed (or the system ends the application).
    bool quitRequested() const { return quitRequested_; }

    /// Applies the events queued since the last frame, sets the axes, and switches the system's
    /// text input on when a field takes the focus (or is tapped again after the system hid the
    /// keyboard) and off when no field has it.
    void poll(Input& input, Scene& scene) override;

    /// The Key an SDL scancode stands for, if any (Escape and the back key both give Escape).
    static std::optional<Key> keyFor(SDL_Scancode scancode);

  private:
    /// One queued change. Positions are fractions of the window, from the top left.
    struct Pending {
        enum class Kind {
            PointerDown,
            PointerMove,
            PointerUp,
            SecondaryDown,
            SecondaryUp,
            KeyDown,
            KeyRepeat,
            KeyUp,
            Text,
            Focus
        };
        explicit Pending(Kind what, float across = 0.0f, float down = 0.0f)
            : kind(what), u(across), v(down) {}
        Kind kind;
        float u, v;
        Key key = Key::Escape;
        std::string text;
        bool focus = true;
    };
    enum class PointerOwner { None, Mouse, Finger };

    void queue(Pending pending);
    /// A window position (points, from the top left) as fractions of the window.
    void windowFraction(std::uint32_t windowId, int x, int y, float& u, float& v) const;
    Vec2 toPixels(float u, float v) const;
    void syncTextInput(const TextInputRequest& request);

    std::deque<Pending> pending_;
    int drawableWidth_ = 1080;
    int drawableHeight_ = 1920;
    PointerOwner owner_ = PointerOwner::None;
    SDL_FingerID finger_ = 0;
    bool quitRequested_ = false;
    // The field the system's text input was last switched for (compared, never followed).
    const void* textField_ = nullptr;
    bool textInputSynced_ = false;
};

}  // namespace engine
