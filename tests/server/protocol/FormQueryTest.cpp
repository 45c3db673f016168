/*
 * Checks how a query string is split into fields and unescaped, first with small fixed cases and
 * then with seeded random input. One random test goes from code points through the client's
 * escaping and back through FormQuery, and compares the verdict on the name with one worked out
 * while building it. The other feeds raw bytes in and decodes each accepted name again with the C
 * library. Both rest on utf8, which builds the names in the first and re-encodes them in the
 * second.
 */
#include "common/PlayerName.h"
#include "common/ScoreProtocol.h"
#include "server/protocol/FormQuery.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cuchar>
#include <random>

namespace volandra::server {
namespace {

TEST(FormQuery, UnescapesPlusAndPercentBytes) {
    struct Case {
        const char* escaped;
        // Nothing means the text must be refused: a percent sign needs two hex digits after it.
        std::optional<std::string> plain;
    } cases[] = {
        {"a+b%26c", "a b&c"},
        {"%c3%b1", "\xc3\xb1"},
        {"%C3%B1", "\xc3\xb1"},
        {"%2B", "+"},
        {"", ""},
        {"%", std::nullopt},
        {"%4", std::nullopt},
        {"%zz", std::nullopt},
        {"abc%2", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormQuery::unescape(c.escaped), c.plain) << c.escaped;
    }
}

TEST(FormQuery, SkipsEmptySegmentsAndRefusesRepeatsAndBadEscapes) {
    std::string error;
    const auto position = FormQuery::parse("&score=12&diff=1&hash=ab", error);
    ASSERT_TRUE(position) << error;
    EXPECT_EQ(position->find("score"), "12");
    EXPECT_EQ(position->find("diff"), "1");
    // An absent field gives nothing, while `name=` below gives an empty text; the two must stay
    // apart.
    EXPECT_FALSE(position->find("name"));

    const auto emptyName = FormQuery::parse("name=&score=1", error);
    ASSERT_TRUE(emptyName);
    EXPECT_EQ(emptyName->find("name"), "");

    EXPECT_FALSE(FormQuery::parse("score=1&score=2", error));
    EXPECT_EQ(error, "repeated field score");
    EXPECT_FALSE(FormQuery::parse("name=%G1", error));
}

/// Encodes one code point as UTF-8.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // For example 0x20AC gives E2 82 AC: the top 4 bits go into the first byte and 6 into each
        // of the other two.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

// Seeded random names from a mix of ASCII, reserved characters, controls, bidi and zero-width
// characters and wider code points: the client's escaping always unescapes back to the exact
// bytes, and a name is accepted exactly when it holds none of the refused characters and at most
// the limit of code points.
TEST(FormQueryProperty, EscapedNamesRoundTripAndVerdictsMatchTheirCodePoints) {
    std::mt19937 random(20261223);
    const char32_t pool[] = {U'a',   U'Z',   U'0',   U' ',   U'&',    U'+',   U'%',
                             U'=',   U'?',   U'\t',  U'\n',  U'\r',   0x01,   0x7F,
                             0x85,   0xF1,   0x20AC, 0x2028, 0x1F600, 0x202E, 0x200B,
                             0xFEFF, 0x061C, 0x2066, 0x2060, 0x200C,  0x05D0};
    for (int round = 0; round < 20000; ++round) {
        // 0 to 39 code points, so names fall on both sides of the limit of 32; the count is of
        // code points, not of bytes.
        const std::size_t length = random() % 40;
        std::string name;
        bool breaks = false;
        for (std::size_t i = 0; i < length; ++i) {
            const char32_t c = pool[random() % std::size(pool)];
            // Has to name every refused character in the pool; one added there and missed here
            // would make the verdicts differ.
            breaks |= c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x202E ||
                      c == 0x200B || c == 0xFEFF || c == 0x061C || c == 0x2066 || c == 0x2060 ||
                      c == 0x200C;
            name += utf8(c);
        }
        const std::string escaped = ScoreProtocol::escapeName(name);
        ASSERT_EQ(FormQuery::unescape(escaped), name) << escaped;
        std::string error;
        const auto query = FormQuery::parse("name=" + escaped + "&score=1", error);
        ASSERT_TRUE(query) << escaped << ": " << error;
        ASSERT_EQ(query->find("name"), name);
        ASSERT_EQ(!PlayerName::problem(name, 32), !breaks && length <= 32)
            << ::testing::PrintToString(name);
    }
}

// Seeded random bytes as a query: parsing never fails in an unsafe way, and every accepted name
// is valid UTF-8 that re-encodes to itself through an independent decoder.
TEST(FormQueryProperty, ArbitraryQueriesNeverBreakTheChecks) {
    // mbrtoc32 decodes by the C locale in force, so it reads UTF-8 only once such a locale is set.
    ASSERT_TRUE(std::setlocale(LC_ALL, "C.UTF-8"));
    std::mt19937 random(7);
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the embedded zero; a plain literal would be cut off
    // there.
    const std::string alphabet = "name=score&diff%+2Fc3b1\x80\xff\xc3\xe2\x00-09aZ"s;
    for (int round = 0; round < 20000; ++round) {
        std::string query = round % 2 ? "name=" : "";
        const std::size_t length = random() % 64;
        for (std::size_t i = 0; i < length; ++i) {
            query.push_back(random() % 4 == 0 ? static_cast<char>(random() % 256)
                                              : alphabet[random() % alphabet.size()]);
        }
        std::string error;
        const auto parsed = FormQuery::parse(query, error);
        if (!parsed) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        if (const auto name = parsed->find("name"); name && !PlayerName::problem(*name, 32)) {
            std::mbstate_t state{};
            std::size_t consumed = 0;
            std::string reencoded;
            while (consumed < name->size()) {
                char32_t c = 0;
                const std::size_t step =
                    std::mbrtoc32(&c, name->data() + consumed, name->size() - consumed, &state);
                // A step of 0 means a zero byte, which an accepted name must not hold; the loop
                // would also stop advancing.
                ASSERT_GT(step, 0u);
                // A UTF-8 character has at most 4 bytes, and mbrtoc32's error results are huge as
                // size_t, so this one bound catches them.
                ASSERT_LT(step, 5u) << ::testing::PrintToString(std::string(*name));
                reencoded += utf8(c);
                consumed += step;
            }
            ASSERT_EQ(reencoded, *name);
        }
    }
}

}  // namespace
}  // namespace volandra::server
