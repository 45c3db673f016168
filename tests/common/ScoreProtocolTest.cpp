// The score protocol against its own words: each request written out literally as the game and
// the server must speak it, the check values computed from their recipe by hand, the name
// escaping byte by byte, and the one text of a score.

#include "common/ScoreProtocol.h"

#include <gtest/gtest.h>

#include "common/Md5.h"

namespace volandra {
namespace {

constexpr std::string_view kBase = "https://scores.example";
constexpr std::string_view kKey = "0123456789abcdefghijklm";  // 23 printable characters

TEST(ScoreProtocol, EachRequestIsWrittenInTheProtocolsOwnWords) {
    // The add's query starts with "name=" right after the "?"; the hash covers the name as
    // typed, not escaped.
    EXPECT_EQ(ScoreProtocol::addRequest(ScoreProtocol::addAddress(kBase), "a b&c", 1234, 1, kKey),
              "https://scores.example/scores/addscore.php?name=a+b%26c&score=1234&diff=1&hash=" +
                  md5Hex("a b&c1234" + std::string(kKey)));
    // The position's query starts with "&", giving "?&".
    EXPECT_EQ(ScoreProtocol::positionRequest(ScoreProtocol::positionAddress(kBase), -5, 0, kKey),
              "https://scores.example/scores/myposition.php?&score=-5&diff=0&hash=" +
                  md5Hex("-5" + std::string(kKey)));
    // The replay's query is the add's, over its own path.
    EXPECT_EQ(
        ScoreProtocol::replayRequest(ScoreProtocol::replayAddress(kBase), "a b&c", 1234, 1, kKey),
        "https://scores.example/scores/replay.php?name=a+b%26c&score=1234&diff=1&hash=" +
            md5Hex("a b&c1234" + std::string(kKey)));
    // An empty name is "name=" followed at once by "&score=".
    EXPECT_EQ(ScoreProtocol::addRequest("/scores/addscore.php?", "", 7, 2, kKey),
              "/scores/addscore.php?name=&score=7&diff=2&hash=" + md5Hex("7" + std::string(kKey)));

    struct Table {
        std::int32_t difficulty;
        const char* address;
        const char* name;
    } tables[] = {
        {0, "https://scores.example/scores/display_easy.php", "Easy"},
        {1, "https://scores.example/scores/display_medium.php", "Medium"},
        {2, "https://scores.example/scores/display.php", "Hard"},
        {7, "https://scores.example/scores/display.php", "Hard"},
        {-1, "https://scores.example/scores/display.php", "Hard"},
    };
    for (const Table& t : tables) {
        EXPECT_EQ(ScoreProtocol::tableAddress(kBase, t.difficulty), t.address) << t.difficulty;
        EXPECT_EQ(ScoreProtocol::difficultyName(t.difficulty), t.name) << t.difficulty;
    }
    EXPECT_EQ(ScoreProtocol::tableDifficulty("/scores/display_easy.php"), 0);
    EXPECT_EQ(ScoreProtocol::tableDifficulty("/scores/display_medium.php"), 1);
    EXPECT_EQ(ScoreProtocol::tableDifficulty("/scores/display.php"), 2);
    EXPECT_EQ(ScoreProtocol::tableDifficulty("/scores/display.php.bak"), std::nullopt);
    EXPECT_EQ(ScoreProtocol::tableDifficulty("/scores/addscore.php"), std::nullopt);

    EXPECT_EQ(ScoreProtocol::tableLine("ana\tlu", -3), "ana\tlu\t-3\n");
}

TEST(ScoreProtocol, NamesAreEscapedByteByByte) {
    struct Case {
        std::string plain;
        std::string escaped;
    } cases[] = {
        {"", ""},
        {"a b&c", "a+b%26c"},
        {"\xc3\xb1", "%c3%b1"},  // ñ: two escapes, lowercase digits
        {"tab\there", "tab%09here"},
        {"\x7f~-_.*()", "%7f~-_.*()"},
        {"@&;:<>=?\"'/\\!#%+$,{}|^[]`",
         "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
        {"\xf0\x9f\x98\x80", "%f0%9f%98%80"},  // an emoji
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScoreProtocol::escapeName(c.plain), c.escaped) << c.plain;
}

// A check value covers the score's text, so a score has exactly one: the one the game writes.
TEST(ScoreProtocol, AScoreHasOneTextOnly) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {"10", 10},
        {"1234", 1234},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"12.0", std::nullopt},
        {"007", std::nullopt},
        {"00", std::nullopt},
        {"-0", std::nullopt},
        {"-05", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScoreProtocol::parseScoreText(c.text), c.value) << '"' << c.text << '"';
        if (c.value) {
            EXPECT_EQ(ScoreProtocol::scoreText(*c.value), c.text);
        }
    }
    EXPECT_EQ(ScoreProtocol::parseDifficultyText("0"), 0);
    EXPECT_EQ(ScoreProtocol::parseDifficultyText("2"), 2);
    for (const char* bad : {"3", "-1", "", "00", "1 ", "a"})
        EXPECT_FALSE(ScoreProtocol::parseDifficultyText(bad)) << '"' << bad << '"';
}

}  // namespace
}  // namespace volandra
