// Text from outside on its way to a label or the log: what a reader cannot see is made visible,
// everything else is left as it came.

#include "engine/core/OutsideText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OutsideText, LabelsShowHiddenCharactersAsTheReplacementAndTheLogEscapesThem) {
    const std::string fffd = "\xef\xbf\xbd";
    // The ñ is kept in a literal apart from the a after it because a hex escape takes in every hex
    // digit that follows. The string with the NUL gives its length, 4, or it would end before its
    // first byte.
    const struct {
        const char* what;
        std::string text, label, log;
    } cases[] = {
        {"plain text and letters beyond ASCII",
         "Pe\xc3\xb1"
         "a \xe2\x9a\xbd",
         "Pe\xc3\xb1"
         "a \xe2\x9a\xbd",
         "Pe\xc3\xb1"
         "a \xe2\x9a\xbd"},
        {"layout characters", "a\tb\r\n", "a\tb\r\n", "a\\tb\\r\\n"},
        {"a backslash", "a\\b", "a\\b", "a\\\\b"},
        {"NUL, ESC, BEL and DEL", std::string("\0\x1b\x07\x7f", 4), fffd + fffd + fffd + fffd,
         "\\x00\\x1b\\x07\\x7f"},
        {"a C1 control", "\xc2\x85", fffd, "\\x85"},
        {"bidirectional controls", "\xd8\x9c\xe2\x80\x8f\xe2\x80\xae\xe2\x81\xa6",
         fffd + fffd + fffd + fffd, "\\u061c\\u200f\\u202e\\u2066"},
        {"zero-width characters and the byte order mark",
         "\xe2\x80\x8b\xe2\x80\x8d\xe2\x81\xa0\xef\xbb\xbf", fffd + fffd + fffd + fffd,
         "\\u200b\\u200d\\u2060\\ufeff"},
        {"bytes that are not UTF-8", "\xff\xc3", fffd + fffd, "\\xff\\xc3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::shownInLabel(c.text), c.label) << c.what;
        // The log names a character by its code point, so the bytes c2 85 become \x85, while a
        // byte that belongs to no character is escaped as itself.
        EXPECT_EQ(engine::escapedForLog(c.text), c.log) << c.what;
    }
    // The limit counts characters, not bytes: a, b and the three-byte control make 3, and cd is
    // cut off.
    EXPECT_EQ(engine::shownInLabel("ab\xe2\x80\xae"
                                   "cd",
                                   3),
              "ab" + fffd);
}

}  // namespace
