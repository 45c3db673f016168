/*
 * Holds a text field's value as UTF-8 and keeps it within the field's rules. setText() and type()
 * filter the text through `accepts`, cut it to the limit and go on only if the value differs;
 * backspace() shortens it directly. Both ways end in notifyChanged(), which updates the label and
 * then calls the change listeners.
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
            // This is the first byte of the code point after the last allowed one, so the cut
            // never splits a character: "aéb" with limit 2 is cut at byte 3, after both bytes of
            // "é".
            if (count == static_cast<std::size_t>(limit))
                return text.substr(0, i);
            ++count;
        }
    }
    return text;
}

/// Length of the UTF-8 sequence at `text[i]` and its code point, or 0 for a malformed, overlong
/// or surrogate sequence or one beyond U+10FFFF.
std::size_t decodeAt(const std::string& text, std::size_t i, char32_t& codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    // A value that would have fitted a shorter sequence is overlong: C0 80 decodes to 0, below the
    // 0x80 that two bytes must reach.
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

/// The characters of `text` that `accepts` takes, in order.
std::string keepAccepted(const std::string& text, const std::function<bool(char32_t)>& accepts) {
    std::string kept;
    for (std::size_t i = 0; i < text.size();) {
        char32_t codePoint = 0;
        const std::size_t length = decodeAt(text, i, codePoint);
        if (length == 0) {
            // Only one byte is skipped, so a valid character right after a broken lead byte is
            // still found.
            ++i;
            continue;
        }
        if (accepts(codePoint))
            kept.append(text, i, length);
        i += length;
    }
    return kept;
}
}  // namespace

void InputField::setText(const std::string& text) {
    // Filtering comes before the cut, so refused characters do not use up the limit.
    const std::string cut =
        cutToLimit(accepts ? keepAccepted(text, accepts) : text, characterLimit);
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
    // Steps back over continuation bytes to the lead byte, so both bytes of "é" go at once.
    std::size_t end = text_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80)
        --end;
    text_.erase(end);
    notifyChanged();
}

void InputField::endEdit() {
    focused_ = false;
    const auto listeners = ended_;
    for (const auto& listener : listeners)
        listener(text_);
}

void InputField::onCopied(const CopyMap& map) {
    textComponent = map(textComponent);
}

void InputField::notifyChanged() {
    // The label is written first, so listeners find it already showing the new value.
    if (textComponent)
        textComponent->text = text_;
    const auto listeners = changed_;
    for (const auto& listener : listeners)
        listener(text_);
}

}  // namespace engine
