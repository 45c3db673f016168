/*
 * Keeps the value as UTF-8 bytes and edits it by whole code points, told apart by skipping bytes
 * of the form 10xxxxxx. Typing goes through setText(), so text typed into a full field changes
 * nothing and notifies nobody. A real change reaches the label first and the listeners after it.
 */
#include "engine/ui/InputField.h"

#include "engine/core/CopyMap.h"
#include "engine/ui/Text.h"

namespace engine {

std::size_t utf8Length(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

namespace {
// `text` cut to at most `limit` code points.
std::string cutToLimit(const std::string& text, int limit) {
    if (limit <= 0)
        return text;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // The cut falls where the first code point past the limit starts, so no character is
            // split: "aéb" with limit 2 keeps 3 bytes.
            if (count == static_cast<std::size_t>(limit))
                return text.substr(0, i);
            ++count;
        }
    }
    return text;
}
}  // namespace

void InputField::setText(const std::string& text) {
    const std::string cut = cutToLimit(text, characterLimit);
    if (cut == text_)
        return;
    text_ = cut;
    notifyChanged();
}

void InputField::type(const std::string& utf8) {
    setText(text_ + utf8);
}

void InputField::backspace() {
    if (text_.empty())
        return;
    // Steps back over continuation bytes to the lead byte: for "aé", `end` goes from 2 to 1 and
    // "a" stays.
    std::size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80)
        --end;
    text_.erase(end);
    notifyChanged();
}

void InputField::endEdit() {
    focused_ = false;
    // Iterates over a copy, so a listener may add another during the loop.
    const auto listeners = ended_;
    for (const auto& listener : listeners)
        listener(text_);
}

void InputField::onCopied(const CopyMap& map) {
    textComponent = map(textComponent);
}

void InputField::notifyChanged() {
    if (textComponent)
        textComponent->text = text_;
    const auto listeners = changed_;
    for (const auto& listener : listeners)
        listener(text_);
}

}  // namespace engine
