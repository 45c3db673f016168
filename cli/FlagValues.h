#pragma once
// Readers of the values flags take, each throwing UsageError with a line that names the flag,
// the values it accepts and what it got.

#include <cstdint>
#include <string>
#include <utility>

#include "cli/UsageError.h"

namespace volandra::cli {

/// A finite number from `min` to `max`.
double number(const std::string& flag, const std::string& text, double min, double max);
/// A whole number from `min` to `max`.
std::int64_t integer(const std::string& flag, const std::string& text, std::int64_t min,
                     std::int64_t max);
/// A whole number from 0 up (a seed).
std::uint64_t nonNegativeInteger(const std::string& flag, const std::string& text);
/// "WxH" in pixels, each from 1 to `maxSide`.
std::pair<int, int> pixelSize(const std::string& flag, const std::string& text,
                              int maxSide = 16384);

}  // namespace volandra::cli
