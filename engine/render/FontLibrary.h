#pragma once
// The fonts text is set in: DejaVu Sans, regular and bold, opened through SDL2_ttf at each pixel
// size asked for and kept open. Sizes are line heights in pixels. When the font files cannot be
// opened (or are not regular files, never handed to SDL_ttf), available() is false and
// measurements fall back to an estimate, so layout still works (nothing can be rasterised then).

#include <map>
#include <string>
#include <utility>

#include "engine/core/Math.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontLibrary {
  public:
    /// Where Debian's fonts-dejavu-core puts the fonts.
    static constexpr const char* kDefaultDirectory = "/usr/share/fonts/truetype/dejavu";

    /// Opens the fonts in `directory` (DejaVuSans.ttf, DejaVuSans-Bold.ttf); the environment
    /// variable VOLANDRA_FONT_DIR, when set, overrides it.
    explicit FontLibrary(std::string directory = kDefaultDirectory);
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

    bool available() const { return available_; }
    /// What went wrong when the fonts are not available.
    const std::string& error() const { return error_; }

    /// The font whose line is `lineHeight` pixels high, or nullptr when fonts are unavailable.
    TTF_Font* font(float lineHeight, bool bold);
    /// Width and height in pixels of `utf8` set in one line of `lineHeight` pixels.
    Vec2 measure(const std::string& utf8, float lineHeight, bool bold);
    /// Distance from the top of a line to its baseline, pixels.
    float ascent(float lineHeight, bool bold);

  private:
    int pointSize(float lineHeight) const;
    std::string regularPath_, boldPath_;
    bool available_ = false;
    bool ttfStarted_ = false;
    std::string error_;
    /// Line height of the font per point of size (DejaVu: about 1.16).
    float lineSkipPerPoint_ = 1.164f;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

}  // namespace engine
