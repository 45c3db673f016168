#include "engine/render/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/RegularFile.h"

namespace engine {

namespace {

/// DejaVu Sans is 0.7 MiB.
const volandra::FileKind kFontKind{"font", 32 << 20};

}  // namespace

FontLibrary::FontLibrary(std::string directory) {
    if (const char* env = std::getenv("VOLANDRA_FONT_DIR"); env && *env)
        directory = env;
    regularPath_ = directory + "/DejaVuSans.ttf";
    boldPath_ = directory + "/DejaVuSans-Bold.ttf";
    // SDL_ttf reads what it is given: a FIFO in a font's place would hold the program forever.
    if (const volandra::FileRead regular = volandra::checkRegularFile(regularPath_, kFontKind);
        !regular.ok()) {
        error_ = regular.error;
        return;
    }
    if (!volandra::checkRegularFile(boldPath_, kFontKind).ok())
        boldPath_ = regularPath_;  // as when the bold font does not open
    if (TTF_Init() != 0) {
        error_ = std::string("SDL_ttf could not start: ") + TTF_GetError();
        return;
    }
    ttfStarted_ = true;
    TTF_Font* probe = TTF_OpenFont(regularPath_.c_str(), 100);
    if (!probe) {
        error_ = "cannot open font " + regularPath_ + ": " + TTF_GetError();
        return;
    }
    lineSkipPerPoint_ = static_cast<float>(TTF_FontLineSkip(probe)) / 100.0f;
    fonts_[{100, false}] = probe;
    available_ = true;
}

FontLibrary::~FontLibrary() {
    for (auto& [key, font] : fonts_) {
        if (font)
            TTF_CloseFont(font);
    }
    // Quitting comes after the fonts are closed, since they belong to the library.
    if (ttfStarted_)
        TTF_Quit();
}

int FontLibrary::pointSize(float lineHeight) const {
    const float points = lineHeight / std::max(lineSkipPerPoint_, 0.1f);
    // If 100 points skip 116 pixels, a line height of 29 gives 29 / 1.16 = 25 points.
    return std::clamp(static_cast<int>(std::lround(points)), 2, 512);
}

TTF_Font* FontLibrary::font(float lineHeight, bool bold) {
    if (!available_)
        return nullptr;
    const auto key = std::make_pair(pointSize(lineHeight), bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end())
        return it->second;
    TTF_Font* opened = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), key.first);
    if (!opened && bold)  // a missing bold face falls back to the regular one
        opened = TTF_OpenFont(regularPath_.c_str(), key.first);
    // A failed open is stored as null too, so it isn't tried again on each call.
    fonts_[key] = opened;
    return opened;
}

Vec2 FontLibrary::measure(const std::string& utf8, float lineHeight, bool bold) {
    if (TTF_Font* f = font(lineHeight, bold)) {
        int w = 0, h = 0;
        // Empty text skips the size call and keeps width 0, but still gets a full line's height.
        if (utf8.empty() || TTF_SizeUTF8(f, utf8.c_str(), &w, &h) == 0)
            return {static_cast<float>(w), static_cast<float>(TTF_FontLineSkip(f))};
    }
    // Without fonts: about half a line height per code point, as DejaVu Sans sets digits.
    std::size_t points = 0;
    // UTF-8 continuation bytes start with bits 10 and aren't counted. Five code points at height
    // 20 give a width of 54, or 58 in bold.
    for (unsigned char c : utf8)
        points += (c & 0xC0) != 0x80;
    return {static_cast<float>(points) * lineHeight * (bold ? 0.58f : 0.54f), lineHeight};
}

float FontLibrary::ascent(float lineHeight, bool bold) {
    if (TTF_Font* f = font(lineHeight, bold))
        return static_cast<float>(TTF_FontAscent(f));
    return lineHeight * 0.8f;
}

}  // namespace engine
