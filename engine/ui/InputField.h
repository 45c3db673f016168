#pragma once
// A one-line text field. While focused it receives typed text (SDL's text input in the window,
// so phones get their keyboard); listeners hear every change and the end of an edit. With a
// `textComponent`, the field shows its value through that plain label (written at every change)
// instead of drawing it itself, so that whatever blanks labels blanks the field's face too while
// its value stays.

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"

namespace engine {

class Text;

class InputField : public Widget {
  public:
    InputField() { raycastTarget = true; }

    /// Most characters (UTF-8 code points) it holds; 0 for no limit.
    int characterLimit = 0;
    bool interactable = true;
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    /// The label that shows the value, or none (the field draws its value itself).
    Text* textComponent = nullptr;
    /// Which characters (code points) the field takes, when set: text typed or set loses the
    /// others, and bytes that are not UTF-8. Unset, it takes everything as it comes. The game
    /// passes its own rule in, so that the engine knows nothing of what a name may hold.
    std::function<bool(char32_t)> accepts;

    const std::string& text() const { return text_; }
    /// Sets the text (without the characters it does not accept, cut to the limit) and tells
    /// the change listeners when that changed it.
    void setText(const std::string& text);
    /// Appends typed UTF-8 text, as setText() would take it.
    void type(const std::string& utf8);
    /// Removes the last code point.
    void backspace();
    bool focused() const { return focused_; }
    void focus() { focused_ = true; }
    /// Ends the edit and tells the end-edit listeners.
    void endEdit();

    void onValueChanged(std::function<void(const std::string&)> l) {
        changed_.push_back(std::move(l));
    }
    void onEndEdit(std::function<void(const std::string&)> l) { ended_.push_back(std::move(l)); }
    void onCopied(const CopyMap& map) override;

  private:
    void notifyChanged();
    std::string text_;
    bool focused_ = false;
    std::vector<std::function<void(const std::string&)>> changed_;
    std::vector<std::function<void(const std::string&)>> ended_;
};

/// Number of UTF-8 code points in `text` (continuation bytes are not counted).
std::size_t utf8Length(const std::string& text);

}  // namespace engine
