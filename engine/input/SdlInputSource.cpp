#include "engine/input/SdlInputSource.h"

#include <set>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

SdlInputSource::SdlInputSource() {
    // The game answers the back key itself (it leaves the match, the menus go back), so Android
    // must hand it over instead of closing the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
}

std::optional<Key> SdlInputSource::keyFor(SDL_Scancode scancode) {
    // Scancodes, not key codes: W, A, S and D steer by their place on the keyboard, whatever its
    // layout.
    switch (scancode) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_W:
            return Key::W;
        case SDL_SCANCODE_A:
            return Key::A;
        case SDL_SCANCODE_S:
            return Key::S;
        case SDL_SCANCODE_D:
            return Key::D;
        default:
            return std::nullopt;
    }
}

void SdlInputSource::setDrawableSize(int width, int height) {
    if (width > 0 && height > 0) {
        drawableWidth_ = width;
        drawableHeight_ = height;
    }
}

void SdlInputSource::windowFraction(std::uint32_t windowId, int x, int y, float& u,
                                    float& v) const {
    int width = drawableWidth_, height = drawableHeight_;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w > 0 && h > 0) {
            width = w;
            height = h;
        }
    }
    // The centre of the window pixel the pointer is on.
    u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
    v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
}

Vec2 SdlInputSource::toPixels(float u, float v) const {
    return Vec2(u * static_cast<float>(drawableWidth_),
                (1.0f - v) * static_cast<float>(drawableHeight_));
}

void SdlInputSource::queue(Pending pending) {
    // Runs of moves or of text mean the same as their last move or their joined text; folding
    // them keeps the queue small when frames are slow.
    if (!pending_.empty()) {
        Pending& last = pending_.back();
        if (last.kind == Pending::Kind::PointerMove && pending.kind == Pending::Kind::PointerMove) {
            last.u = pending.u;
            last.v = pending.v;
            return;
        }
        if (last.kind == Pending::Kind::Text && pending.kind == Pending::Kind::Text) {
            last.text += pending.text;
            return;
        }
    }
    pending_.push_back(std::move(pending));
}

void SdlInputSource::handleEvent(const SDL_Event& event) {
    using Kind = Pending::Kind;
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quitRequested_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches arrive as finger events too; the mouse copies SDL makes of them would count
            // every tap twice.
            if (event.button.which == SDL_TOUCH_MOUSEID)
                break;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            Pending p{down ? Kind::PointerDown : Kind::PointerUp};
            windowFraction(event.button.windowID, event.button.x, event.button.y, p.u, p.v);
            if (event.button.button == SDL_BUTTON_LEFT) {
                if (down && owner_ == PointerOwner::None) {
                    owner_ = PointerOwner::Mouse;
                    queue(p);
                } else if (!down && owner_ == PointerOwner::Mouse) {
                    owner_ = PointerOwner::None;
                    queue(p);
                }
            } else if (event.button.button == SDL_BUTTON_RIGHT) {
                queue(Pending{down ? Kind::SecondaryDown : Kind::SecondaryUp});
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID || owner_ == PointerOwner::Finger)
                break;
            Pending p{Kind::PointerMove};
            windowFraction(event.motion.windowID, event.motion.x, event.motion.y, p.u, p.v);
            queue(p);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID)
                break;
            Pending p{Kind::PointerMove, event.tfinger.x, event.tfinger.y};
            if (event.type == SDL_FINGERDOWN) {
                if (owner_ != PointerOwner::None)
                    break;  // a second finger, or the mouse holds the pointer
                owner_ = PointerOwner::Finger;
                finger_ = event.tfinger.fingerId;
                p.kind = Kind::PointerDown;
            } else if (owner_ != PointerOwner::Finger || event.tfinger.fingerId != finger_) {
                break;
            } else if (event.type == SDL_FINGERUP) {
                owner_ = PointerOwner::None;
                p.kind = Kind::PointerUp;
            }
            queue(p);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const std::optional<Key> key = keyFor(event.key.keysym.scancode);
            if (!key)
                break;
            Pending p{Kind::KeyUp};
            p.key = *key;
            if (event.type == SDL_KEYDOWN) {
                // Only Backspace repeats: a held back key must not leave screen after screen.
                if (event.key.repeat && *key != Key::Backspace)
                    break;
                p.kind = event.key.repeat ? Kind::KeyRepeat : Kind::KeyDown;
            }
            queue(p);
            break;
        }
        case SDL_TEXTINPUT: {
            Pending p{Kind::Text};
            p.text = event.text.text;
            if (!p.text.empty())
                queue(std::move(p));
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                Pending p{Kind::Focus};
                p.focus = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                queue(p);
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERFOREGROUND: {
            Pending p{Kind::Focus};
            p.focus = event.type == SDL_APP_DIDENTERFOREGROUND;
            queue(p);
            break;
        }
        default:
            break;
    }
}

void SdlInputSource::poll(Input& input, Scene& scene) {
    using Kind = Pending::Kind;
    // What already changed this frame; a second change of the same thing waits for the next.
    bool pointerEdge = false, secondaryEdge = false, typed = false, editKeyDown = false;
    std::set<Key> keyEdges;
    while (!pending_.empty()) {
        const Pending& p = pending_.front();
        const bool editKey = p.key == Key::Backspace || p.key == Key::Return;
        bool applied = true;
        switch (p.kind) {
            case Kind::PointerDown:
            case Kind::PointerUp:
                if (pointerEdge) {
                    applied = false;
                    break;
                }
                pointerEdge = true;
                if (p.kind == Kind::PointerDown) {
                    input.pressPointer(toPixels(p.u, p.v));
                } else {
                    input.movePointer(toPixels(p.u, p.v));
                    input.releasePointer();
                }
                break;
            case Kind::PointerMove:
                input.movePointer(toPixels(p.u, p.v));
                break;
            case Kind::SecondaryDown:
            case Kind::SecondaryUp:
                if (secondaryEdge) {
                    applied = false;
                    break;
                }
                secondaryEdge = true;
                if (p.kind == Kind::SecondaryDown)
                    input.pressSecondary();
                else
                    input.releaseSecondary();
                break;
            case Kind::KeyDown:
            case Kind::KeyRepeat:
            case Kind::KeyUp:
                // Text and the editing keys keep their order: "ab", Backspace, "c" gives "ac".
                if (keyEdges.count(p.key) || (p.kind != Kind::KeyUp && editKey && typed)) {
                    applied = false;
                    break;
                }
                keyEdges.insert(p.key);
                if (p.kind == Kind::KeyUp) {
                    input.releaseKey(p.key);
                } else {
                    if (p.kind == Kind::KeyRepeat)
                        input.releaseKey(p.key);  // a repeat is a new press of a held key
                    input.pressKey(p.key);
                    editKeyDown = editKeyDown || editKey;
                }
                break;
            case Kind::Text:
                if (editKeyDown) {
                    applied = false;
                    break;
                }
                typed = true;
                input.typeText(p.text);
                break;
            case Kind::Focus:
                if (p.focus != scene.hasFocus())
                    scene.setApplicationFocus(p.focus);
                break;
        }
        if (!applied)
            break;  // everything after it waits too, so that the order holds
        pending_.pop_front();
    }

    input.setAxesFromKeys();
    syncTextInput(input.textInputRequest());
}

void SdlInputSource::syncTextInput(const TextInputRequest& request) {
    const void* field = request.field;
    const bool active = SDL_IsTextInputActive();
    if (!textInputSynced_ || field != textField_) {
        // The focus moved (or this is the first frame; desktops start with text input on):
        // the keyboard follows it.
        textInputSynced_ = true;
        textField_ = field;
        if (!field) {
            if (active)
                SDL_StopTextInput();
            return;
        }
    } else if (!field || active || !request.fieldPressed) {
        // The system may hide the keyboard while the field keeps the focus (a phone's back key
        // does); it stays hidden until the field is tapped again.
        return;
    }
    // Where the field is, so that an input method's window opens next to it, not over it.
    SDL_Window* window = SDL_GetKeyboardFocus();
    int windowWidth = 0, windowHeight = 0;
    if (window)
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    if (windowWidth > 0 && windowHeight > 0) {
        const Vec2 corner = request.corner;
        const Vec2 extent = request.size;
        const float across = static_cast<float>(windowWidth) / static_cast<float>(drawableWidth_);
        const float down = static_cast<float>(windowHeight) / static_cast<float>(drawableHeight_);
        SDL_Rect rect{
            static_cast<int>(corner.x * across),
            static_cast<int>((static_cast<float>(drawableHeight_) - corner.y - extent.y) * down),
            static_cast<int>(extent.x * across), static_cast<int>(extent.y * down)};
        SDL_SetTextInputRect(&rect);
    }
    SDL_StartTextInput();
}

}  // namespace engine
