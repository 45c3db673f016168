// Seeded random requests, most of them damaged, through the whole protocol: nothing is ever
// stored unless the request is exactly a well-formed, correctly signed add, and what is stored
// is exactly what the client typed.

#include "support/server/ProtocolTargets.h"

#include "common/Md5.h"
#include "server/protocol/AddRateLimiter.h"
#include "server/protocol/ScoreService.h"
#include "server/store/ScoreStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <random>

namespace volandra::server {
namespace {

constexpr const char* kKey = "Property-key_0123456789";

/// A store that only keeps what it is given, in memory.
class RecordingStore final : public ScoreStore {
  public:
    // Ids count up from 1: the size is read before the new entry goes in.
    std::int64_t add(int difficulty, const std::string& name, std::int32_t score) override {
        entries.push_back(
            ScoreEntry{static_cast<std::int64_t>(entries.size()) + 1, difficulty, name, score});
        return entries.back().id;
    }
    // The requests in these tests are adds and positions, so tables, removals and renames only
    // satisfy the interface.
    std::vector<ScoreEntry> top(int, std::size_t) override { return {}; }
    std::int64_t countGreater(int difficulty, std::int32_t score) override {
        return std::count_if(entries.begin(), entries.end(), [&](const ScoreEntry& e) {
            return e.difficulty == difficulty && e.score > score;
        });
    }
    std::vector<ScoreEntry> all() override { return entries; }
    bool remove(std::int64_t) override { return false; }
    bool rename(std::int64_t, const std::string&) override { return false; }

    // Public, so that the tests can compare the last entry and the count directly.
    std::vector<ScoreEntry> entries;
};

/// The query fields as a plain reading of form encoding gives them; nothing when a field is
/// repeated or an escape is broken (a request the server must then refuse).
std::optional<std::map<std::string, std::string>> referenceFields(const std::string& query) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // `start` passes the size only after the last segment, since `end` is the size there and
    // `start` becomes one more. A trailing `&` thus gives one more empty segment, which is
    // skipped.
    while (start <= query.size()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string segment = query.substr(start, end - start);
        start = end + 1;
        if (segment.empty()) {
            continue;
        }
        std::string decoded[2];
        const std::size_t equals = segment.find('=');
        // Only the first `=` splits: `a=b=c` is field a with value b=c. Without one, the whole
        // segment is the name, with an empty value.
        const std::string parts[2] = {segment.substr(0, equals), equals == std::string::npos
                                                                     ? ""
                                                                     : segment.substr(equals + 1)};
        for (int p = 0; p < 2; ++p) {
            for (std::size_t i = 0; i < parts[p].size(); ++i) {
                if (parts[p][i] == '+') {
                    decoded[p] += ' ';
                } else if (parts[p][i] == '%') {
                    // Both digits must lie inside the part: in `%41` the last is at index 2 of 3
                    // and passes, while `%4` has no index 2 and is refused.
                    if (i + 2 >= parts[p].size() ||
                        !std::isxdigit(static_cast<unsigned char>(parts[p][i + 1])) ||
                        !std::isxdigit(static_cast<unsigned char>(parts[p][i + 2]))) {
                        return std::nullopt;
                    }
                    decoded[p] +=
                        static_cast<char>(std::stoi(parts[p].substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    decoded[p] += parts[p][i];
                }
            }
        }
        // Names are compared after decoding, so `%6eame=x` repeats `name=y`.
        if (!fields.emplace(decoded[0], decoded[1]).second) {
            return std::nullopt;
        }
    }
    return fields;
}

/// The score a decimal text stands for, when it is a 32-bit integer spelled as the game spells
/// it: no "+", no leading zero, no "-0".
std::optional<std::int32_t> referenceScore(const std::string& text) {
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = text.substr(negative ? 1 : 0);
    // At most 10 digits, as many as the longest 32-bit value has, which also keeps stoll from
    // overflowing. A lone 0 passes, while 010 and -0 do not.
    if (digits.empty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (digits[0] == '0' && (digits.size() > 1 || negative))) {
        return std::nullopt;
    }
    const long long value = (negative ? -1 : 1) * std::stoll(digits);
    // Ten digits can still be too much: 2147483648 is refused here, -2147483648 is not.
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

/// Damages `target` in one of several ways a broken or hostile client might.
void mutate(std::string& target, std::mt19937& random) {
    // Damage starts after the `?`, so the path and the `?` stay whole; the next damage and the
    // test's own reading of the query find it again.
    const std::size_t queryStart = target.find('?') + 1;
    // Any place in the query, its end included. Inserting there is allowed, but erasing or
    // changing needs an existing byte, hence the checks for an empty query and the clamp to the
    // last byte.
    const auto somewhere = [&] { return queryStart + random() % (target.size() - queryStart + 1); };
    static const char* kPieces[] = {"&",       "=",        "%",      "%2",     "%zz",       "+",
                                    "%0a",     "%00",      "%ff",    "%c3",    "-",         "0",
                                    "&diff=1", "&score=7", "&name=", "&hash=", "%e2%80%a8", "%09"};
    switch (random() % 5) {
        case 0:  // insert a piece
            target.insert(somewhere(), kPieces[random() % std::size(kPieces)]);
            break;
        case 1:  // delete a few bytes
            if (target.size() > queryStart) {
                target.erase(std::min(somewhere(), target.size() - 1), 1 + random() % 3);
            }
            break;
        case 2:  // change one byte of the query
            if (target.size() > queryStart) {
                // The text has 21 characters, so the index stays on one of them.
                target[std::min(somewhere(), target.size() - 1)] =
                    "0123456789abcdef&=%+-"[random() % 21];
            }
            break;
        case 3:  // cut the query short
            target.resize(somewhere());
            break;
        default:  // a raw byte anywhere in the query
            target.insert(somewhere(), 1, static_cast<char>(random() % 256));
            break;
    }
}

/// Refused in names: controls (tab among them), a bidi override, a zero-width space, a BOM.
const char* const kRefusedInNames[] = {"\n", "\x7f",         "\r",           "\x01",
                                       "\t", "\xe2\x80\xae", "\xe2\x80\x8b", "\xef\xbb\xbf"};

/// A name of up to 35 characters, mostly ones that need escaping, now and then a control.
std::string randomName(std::mt19937& random) {
    static const char* kPool[] = {"a", "Z", "0", " ",  "&",        "+",
                                  "%", "=", "?", "-",  "\xc3\xb1", "\xe2\x82\xac",
                                  "#", ";", "/", "\"", "'",        "\xf0\x9f\x98\x80"};
    std::string name;
    // 0 to 35 characters around a limit of 32, so some names are too long. Each piece in both
    // lists is one character, whatever its bytes.
    for (std::size_t i = random() % 36; i > 0; --i) {
        name += random() % 60 == 0 ? kRefusedInNames[random() % std::size(kRefusedInNames)]
                                   : kPool[random() % std::size(kPool)];
    }
    return name;
}

TEST(ScoreServiceProperty, OnlyExactSignedAddsAreStoredAndExactlyAsTyped) {
    RecordingStore store;
    // A rate of 0 per minute turns the limit off; otherwise thousands of adds from one address
    // would run into 429.
    AddRateLimiter unlimited(0, 1);
    ServerSettings settings = defaultServerSettings();
    settings.sharedKey = kKey;
    ScoreService protocol(store, unlimited, settings);
    std::mt19937 random(20261223);
    const std::int32_t edgeScores[] = {0, -1, INT32_MAX, INT32_MIN, 1000000};

    int stored = 0;
    int refused = 0;
    for (int round = 0; round < 30000; ++round) {
        const std::string name = randomName(random);
        // A quarter of the rounds take an edge value; the others use all 32 bits, so about half of
        // them are negative.
        const std::int32_t score =
            random() % 4 == 0 ? edgeScores[random() % 5] : static_cast<std::int32_t>(random());
        const int difficulty = static_cast<int>(random() % 3);
        std::string target = testing::addTarget(kKey, name, score, difficulty);
        // A quarter of the rounds stay undamaged and reach the stricter check at the end of the
        // loop.
        const int damages = static_cast<int>(random() % 4);
        for (int d = 0; d < damages; ++d) {
            mutate(target, random);
        }

        const std::size_t before = store.entries.size();
        const ProtocolAnswer answer = protocol.answer("GET", target, "192.0.2.1");
        const auto shown = ::testing::PrintToString(target);

        // What an exact reading of the request says should happen.
        const auto fields = referenceFields(target.substr(target.find('?') + 1));
        // Worked out from the damaged target, not from the values it was built from, because
        // damage can leave a valid add: an extra `&` between fields changes nothing. Name rules
        // are left out, so a refusal with `expected` set is no failure here.
        std::optional<ScoreEntry> expected;
        if (fields && fields->contains("name") && fields->contains("score") &&
            fields->contains("diff") && fields->contains("hash")) {
            const std::string& sentName = fields->at("name");
            const auto sentScore = referenceScore(fields->at("score"));
            const std::string& sentDiff = fields->at("diff");
            const bool diffOk = sentDiff == "0" || sentDiff == "1" || sentDiff == "2";
            // The hash covers the decoded name, the decoded text of the score, and the key.
            // Difficulty is not in it, so a changed `diff` can still be a signed add.
            const bool signedOk =
                fields->at("hash") == md5Hex(sentName + fields->at("score") + kKey);
            if (sentScore && diffOk && signedOk) {
                // The id is left at 0 and not compared.
                expected = ScoreEntry{0, sentDiff[0] - '0', sentName, *sentScore};
            }
        }

        if (answer.status == 200) {
            ++stored;
            ASSERT_TRUE(expected) << shown;
            ASSERT_EQ(store.entries.size(), before + 1) << shown;
            const ScoreEntry& entry = store.entries.back();
            EXPECT_EQ(entry.name, expected->name) << shown;
            EXPECT_EQ(entry.score, expected->score) << shown;
            EXPECT_EQ(entry.difficulty, expected->difficulty) << shown;
            EXPECT_EQ(answer.body, "");
            // A stored name never breaks a table line.
            EXPECT_EQ(entry.name.find_first_of("\n\r"), std::string::npos) << shown;
        } else {
            ++refused;
            ASSERT_EQ(store.entries.size(), before) << shown;
            EXPECT_GE(answer.status, 400) << shown;
            EXPECT_LT(answer.status, 500) << shown;
            EXPECT_FALSE(answer.rejection.empty()) << shown;
            // The reason for a refusal must not give away the key.
            EXPECT_EQ(answer.rejection.find(kKey), std::string::npos);
        }
        if (damages == 0) {
            // An undamaged request is refused only for what the name itself holds: a refused
            // character or more than 32 characters.
            const auto characters = std::count_if(name.begin(), name.end(), [](char c) {
                // Counts the bytes that are not of the form 10xxxxxx, which is one per code point:
                // E2 82 AC counts once.
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            });
            bool nameFine = characters <= 32;
            for (const char* refused : kRefusedInNames)
                nameFine = nameFine && name.find(refused) == std::string::npos;
            if (nameFine) {
                // The other direction: without it, a service that refused good adds now and then
                // would pass the checks above.
                ASSERT_EQ(answer.status, 200) << shown << " " << answer.rejection;
                EXPECT_EQ(store.entries.back().name, name);
                EXPECT_EQ(store.entries.back().score, score);
            }
        }
    }
    // Both sides of the property were exercised.
    EXPECT_GT(stored, 3000);
    EXPECT_GT(refused, 3000);
}

TEST(ScoreServiceProperty, PositionsAnswerOnlySignedQueriesAndCountStrictlyGreater) {
    RecordingStore store;
    std::mt19937 random(99);
    for (int i = 0; i < 300; ++i) {
        store.add(static_cast<int>(random() % 3), "p",
                  static_cast<std::int32_t>(random() % 200) - 100);
    }
    AddRateLimiter unlimited(0, 1);
    ServerSettings settings = defaultServerSettings();
    settings.sharedKey = kKey;
    ScoreService protocol(store, unlimited, settings);
    int answered = 0;
    for (int round = 0; round < 10000; ++round) {
        // -120 to 119, beyond the stored scores of -100 to 99 at both ends. The cast comes before
        // the subtraction because random() is unsigned and would wrap.
        const int sent = static_cast<int>(random() % 240) - 120;
        std::string target = testing::positionTarget(kKey, sent, static_cast<int>(random() % 3));
        for (int d = static_cast<int>(random() % 3); d > 0; --d) {
            mutate(target, random);
        }
        const ProtocolAnswer answer = protocol.answer("GET", target, "192.0.2.1");
        // Damage may be refused for many reasons; only the class of the status is held fixed.
        if (answer.status != 200) {
            EXPECT_GE(answer.status, 400);
            EXPECT_LT(answer.status, 500);
            continue;
        }
        ++answered;
        const auto fields = referenceFields(target.substr(target.find('?') + 1));
        ASSERT_TRUE(fields) << target;
        const auto score = referenceScore(fields->at("score"));
        ASSERT_TRUE(score) << target;
        // Only the score and the key are signed, so a damaged `diff` that is still valid gets an
        // answer for that difficulty.
        ASSERT_EQ(fields->at("hash"), md5Hex(fields->at("score") + kKey)) << target;
        const int difficulty = fields->at("diff")[0] - '0';
        // Equal scores share a position: with 50, 40 and 40 stored, asking for 40 gives 2.
        EXPECT_EQ(answer.body, std::to_string(1 + store.countGreater(difficulty, *score)))
            << target;
    }
    EXPECT_GT(answered, 2000);
    // No position request may add an entry.
    EXPECT_EQ(store.entries.size(), 300u);
}

}  // namespace
}  // namespace volandra::server
