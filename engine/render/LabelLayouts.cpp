/*
 * Finds or builds a text layout under a key made of its style's raw bytes followed by its text.
 * Each lookup stamps the entry with the current frame number; endFrame erases entries whose stamp
 * has grown too old, then advances the number. Entries are held by pointer, so a returned
 * reference survives later lookups that grow the map, until endFrame or clear erases its entry.
 */
#include "engine/render/LabelLayouts.h"

#include <cstring>

namespace engine {

namespace {

void appendBytes(std::string& key, const void* data, std::size_t size) {
    key.append(static_cast<const char*>(data), size);
}

}  // namespace

LabelLayouts::Entry& LabelLayouts::layout(const std::string& text, Vec4 color, float lineHeight,
                                          bool bold, bool markup, float wrapWidth,
                                          TextAlign align) {
    std::string key;
    key.reserve(text.size() + 40);
    appendBytes(key, &color, sizeof color);
    appendBytes(key, &lineHeight, sizeof lineHeight);
    appendBytes(key, &wrapWidth, sizeof wrapWidth);
    const char flags[3] = {static_cast<char>(bold), static_cast<char>(markup),
                           static_cast<char>(align)};
    appendBytes(key, flags, sizeof flags);
    // The text comes last, behind a prefix of fixed length, so its bytes can't be mistaken for
    // style.
    key += text;
    auto& slot = entries_[key];
    if (!slot) {
        slot = std::make_unique<Entry>();
        TextStyle base;
        base.color = color;
        base.size = lineHeight;
        base.bold = bold;
        slot->layout =
            TextLayout::make(*fonts_, parseRichText(text, base, markup), wrapWidth, align);
    }
    slot->lastUsed = frame_;
    return *slot;
}

void LabelLayouts::clear(const std::function<void(Entry&)>& release) {
    for (auto& [key, entry] : entries_) {
        if (entry->texture && release)
            release(*entry);
    }
    entries_.clear();
}

void LabelLayouts::endFrame(const std::function<void(Entry&)>& release) {
    constexpr std::uint64_t kKeepFrames = 3;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // An entry last used in frame 5 stays at the ends of frames 5, 6 and 7, and goes at the
        // end of frame 8 (8 - 5 = 3).
        if (frame_ - it->second->lastUsed >= kKeepFrames) {
            if (it->second->texture && release)
                release(*it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

}  // namespace engine
