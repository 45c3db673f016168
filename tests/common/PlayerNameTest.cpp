// The player's name rule that the game's name field and the score server share: which
// characters a name may hold, by kind, and the reason a refused name is given.

#include "common/PlayerName.h"

#include <gtest/gtest.h>

namespace volandra {
namespace {

TEST(PlayerName, RefusesControlBidiZeroWidthAndByteOrderMarks) {
    struct Case {
        char32_t c;
        const char* kind;  // nullptr: taken
    } cases[] = {
        {U'a', nullptr},
        {U' ', nullptr},
        {0xF1, nullptr},     // ñ
        {0x05D0, nullptr},   // Hebrew alef: right-to-left text itself is a name
        {0x20AC, nullptr},   // euro sign
        {0x1F600, nullptr},  // emoji
        {0x200A, nullptr},   // hair space, just below the zero-width ones
        {0x202F, nullptr},   // narrow no-break space, just past the embeddings
        {0x0000, "a control character"},
        {0x0007, "a control character"},
        {0x001B, "a control character"},
        {U'\t', "a control character"},
        {0x007F, "a control character"},
        {0x0080, "a control character"},
        {0x009F, "a control character"},
        {U'\n', "a line break"},
        {U'\r', "a line break"},
        {0x2028, "a line break"},
        {0x2029, "a line break"},
        {0x061C, "a bidi control"},
        {0x200E, "a bidi control"},
        {0x200F, "a bidi control"},
        {0x202A, "a bidi control"},
        {0x202E, "a bidi control"},
        {0x2066, "a bidi control"},
        {0x2069, "a bidi control"},
        {0x200B, "a zero-width character"},
        {0x200D, "a zero-width character"},
        {0x2060, "a zero-width character"},
        {0xFEFF, "a byte order mark"},
    };
    for (const Case& c : cases) {
        const char* kind = PlayerName::refusal(c.c);
        if (c.kind)
            EXPECT_STREQ(kind, c.kind) << std::hex << static_cast<unsigned>(c.c);
        else
            EXPECT_EQ(kind, nullptr) << std::hex << static_cast<unsigned>(c.c);
    }
}

TEST(PlayerName, ANameIsShortUtf8WithoutRefusedCharacters) {
    struct Case {
        std::string name;
        std::optional<std::string> problem;
    } cases[] = {
        {"", std::nullopt},
        {"Noname", std::nullopt},
        {"a b&\xc3\xb1", std::nullopt},
        {"\xe2\x82\xac\xf0\x9f\x98\x80", std::nullopt},  // euro sign, emoji
        {std::string(32, 'x'), std::nullopt},
        {std::string(33, 'x'), "name longer than 32 characters"},
        {[] {
             std::string s;
             for (int i = 0; i < 32; ++i)
                 s += "\xc3\xb1";
             return s;
         }(),
         std::nullopt},
        {"tab\there", "name holds a control character (U+0009)"},
        {"line\nbreak", "name holds a line break (U+000A)"},
        {std::string("nul\0byte", 8), "name holds a control character (U+0000)"},
        {"esc\x1b[2J", "name holds a control character (U+001B)"},
        {"c1\xc2\x85", "name holds a control character (U+0085)"},  // NEL
        {"evil\xe2\x80\xaegnp.exe", "name holds a bidi control (U+202E)"},
        {"a\xe2\x80\x8bz", "name holds a zero-width character (U+200B)"},
        {"\xef\xbb\xbfname", "name holds a byte order mark (U+FEFF)"},
        {"\xc3", "name is not valid UTF-8"},              // cut short
        {"\xc0\xaf", "name is not valid UTF-8"},          // overlong "/"
        {"\xed\xa0\x80", "name is not valid UTF-8"},      // surrogate
        {"\xf4\x90\x80\x80", "name is not valid UTF-8"},  // beyond U+10FFFF
        {"\xff", "name is not valid UTF-8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerName::problem(c.name, 32), c.problem) << ::testing::PrintToString(c.name);
}

}  // namespace
}  // namespace volandra
