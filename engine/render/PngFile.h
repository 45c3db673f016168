#pragma once
// Writing an RGBA picture as a PNG file (libpng). The alpha is dropped: frames are opaque.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Writes `rgba` (`width` x `height`, rows top first) to `path` as an 8-bit RGB PNG. The file is
/// written beside `path` first and moved over it at the end, so a failed write never leaves a
/// half picture. Returns false and sets `error` on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

/// Reads an 8-bit RGB or RGBA PNG into RGBA rows, top first (for tests and tools). Returns false
/// and sets `error` on failure.
bool readPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba,
             std::string& error);

}  // namespace engine
