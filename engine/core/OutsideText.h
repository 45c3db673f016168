#pragma once
// Text that came from outside the program (a server's answer, a file) on its way to a label or
// the log. Such text may hold what a reader never sees but a screen or a terminal obeys:
// control characters (C0, DEL, C1: a terminal's escape sequences, a bell), bidirectional
// controls (which turn the text after them around) and zero-width characters (which make two
// different texts look the same). A label shows each of those, and every byte that is not
// UTF-8, as U+FFFD; the log shows them escaped, so that a line is always one line that reads
// as it was received.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace engine {

/// Length of the UTF-8 sequence starting at `text[i]`, or 0 when it is not a valid one (a stray
/// continuation byte, an overlong form, a surrogate, past U+10FFFF, cut short).
std::size_t utf8SequenceLength(std::string_view text, std::size_t i);

/// Whether `codePoint` is one a reader does not see but a screen or terminal acts on: NUL and
/// the other C0 controls, DEL, the C1 controls, the bidirectional controls (U+061C, U+200E,
/// U+200F, U+202A–U+202E, U+2066–U+2069), and the zero-width characters (U+200B–U+200D,
/// U+2060, U+FEFF, the byte order mark).
bool isHiddenCodePoint(char32_t codePoint);

/// `text` as a label may show it: every hidden code point except tab, line feed and carriage
/// return (which lay a label out), and every byte that is not UTF-8, replaced by U+FFFD; at most
/// `maxCodePoints` code points are kept.
std::string shownInLabel(std::string_view text,
                         std::size_t maxCodePoints = std::numeric_limits<std::size_t>::max());

/// `text` as one log line may hold it: a backslash as "\\", tab, line feed and carriage return as
/// "\t", "\n" and "\r", other hidden code points as "\xNN" (below U+0100) or "\uNNNN", and bytes
/// that are not UTF-8 as "\xNN"; everything else as it is.
std::string escapedForLog(std::string_view text);

}  // namespace engine
