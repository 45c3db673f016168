// The house-ads catalogue and the network's id forms: what is served, what is left out, and why.

#include <gtest/gtest.h>

#include <string>

#include "game/ads/HouseAdCatalogue.h"
#include "game/ads/HouseAdNetwork.h"

namespace {

using volandra::HouseAdCatalogue;
using volandra::HouseAdNetwork;

// Feeds ids, catalogue texts and colours written out here to the parsing functions, with no scene
// and no started network. Parsing a catalogue returns both the usable entries and a list of
// problems that name their line, so a faulty block costs its own advert and not the rest. The
// tests then ask the parsed catalogue for entries by turn, with and without the non-personalised
// condition, and read colours channel by channel.
TEST(HouseAdIds, OnlyThePublisherFormsAreValid) {
    struct Case {
        const char* id;
        bool app;
        bool unit;
    };
    // The separator decides the kind, ~ for an application and / for a unit, so no id is both.
    // Apart from the empty one, each faulty row strays from a valid id in one place and so tests
    // one rule.
    const Case cases[] = {
        {"house-pub-1234567890123456~1234567890", true, false},
        {"house-pub-1234567890123456/1234567890", false, true},
        {"house-pub-123456789012345~1234567890", false, false},    // 15-digit publisher
        {"house-pub-1234567890123456~123456789", false, false},    // 9-digit id
        {"house-pub-1234567890123456~12345678901", false, false},  // 11-digit id
        {"house-pub-12345678901234x6/1234567890", false, false},   // not a digit
        {"other-pub-1234567890123456~1234567890", false, false},   // another prefix
        {"house-pub-1234567890123456-1234567890", false, false},   // another separator
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HouseAdNetwork::isValidAppId(c.id), c.app) << c.id;
        EXPECT_EQ(HouseAdNetwork::isValidAdUnitId(c.id), c.unit) << c.id;
    }
}

TEST(HouseAdCatalogue, ReadsEntriesAndLeavesOutFaultyOnesNamingTheirLine) {
    const std::string text = R"(# comment
[ad]
title = Good one
text = Some words
background = #FF0000
foreground = #000000
url = https://example.org/good
non_personalised = 1

[ad]
title = Bad colour
background = red
url = https://example.org/bad

[ad]
title = Script address
url = javascript:alert(1)

[ad]
title = File address
url = file:///etc/passwd

[ad]
text = no title
url = https://example.org/untitled

[ad]
title = No url

[ad]
title = Bad flag
url = https://example.org/flag
non_personalised = maybe

[ad]
title = Second good
url = http://example.org/second
colour = #123456
)";
    const auto parsed = HouseAdCatalogue::parse(text);
    const auto& entries = parsed.catalogue.entries();
    // Of eight blocks six are dropped. The last one stays although it has an unknown key: that is
    // reported but does not cost the advert.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, "Good one");
    EXPECT_EQ(entries[0].text, "Some words");
    EXPECT_EQ(entries[0].url, "https://example.org/good");
    EXPECT_TRUE(entries[0].nonPersonalised);
    EXPECT_FLOAT_EQ(entries[0].background.r, 1.0f);
    EXPECT_FLOAT_EQ(entries[0].background.g, 0.0f);
    EXPECT_FLOAT_EQ(entries[0].foreground.r, 0.0f);
    EXPECT_EQ(entries[1].title, "Second good");
    EXPECT_FALSE(entries[1].nonPersonalised) << "personalised unless marked";

    // Looks for part of a message in any problem, so neither the order nor the number of problems
    // is checked here.
    auto mentions = [&](const std::string& part) {
        for (const std::string& problem : parsed.problems)
            if (problem.find(part) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(mentions("line 12: background is not a #RRGGBB colour"));
    EXPECT_TRUE(mentions("line 17: url is not an http or https address"));
    EXPECT_TRUE(mentions("line 21: url is not an http or https address"));
    // A missing key has no line of its own, so the block's [ad] line is named: 23 here and 27 for
    // the missing url. A bad value is named by the line it stands on.
    EXPECT_TRUE(mentions("line 23: advert without a title"));
    EXPECT_TRUE(mentions("line 27: advert without a url"));
    EXPECT_TRUE(mentions("line 33: non_personalised is not 1 or 0"));
    EXPECT_TRUE(mentions("line 38: unknown key colour"));
}

TEST(HouseAdCatalogue, KeysOutsideABlockAndStrayLinesAreReported) {
    const auto parsed = HouseAdCatalogue::parse("title = orphan\nnonsense\n");
    EXPECT_TRUE(parsed.catalogue.entries().empty());
    // Has to stop the test on failure, since both problems are indexed below.
    ASSERT_EQ(parsed.problems.size(), 2u);
    EXPECT_NE(parsed.problems[0].find("line 1: key outside an [ad] block"), std::string::npos);
    EXPECT_NE(parsed.problems[1].find("line 2: expected [ad] or key = value"), std::string::npos);
}

TEST(HouseAdCatalogue, PickGoesRoundTheFittingEntries) {
    const auto parsed = HouseAdCatalogue::parse(R"(
[ad]
title = P1
url = https://example.org/1
[ad]
title = N1
url = https://example.org/2
non_personalised = true
[ad]
title = P2
url = https://example.org/3
[ad]
title = N2
url = https://example.org/4
non_personalised = 1
)");
    const HouseAdCatalogue& catalogue = parsed.catalogue;
    ASSERT_EQ(catalogue.entries().size(), 4u);
    // Without the condition all four entries fit, the non-personalised ones included, and turn 4
    // wraps round to P1.
    const char* all[] = {"P1", "N1", "P2", "N2", "P1"};
    for (int turn = 0; turn < 5; ++turn)
        EXPECT_EQ(catalogue.pick(false, turn)->title, all[turn]) << turn;
    // The turn counts among the fitting entries only: with N1 and N2 left, turn 1 gives N2 and
    // turn 2 is N1 again.
    const char* nonPersonalised[] = {"N1", "N2", "N1"};
    for (int turn = 0; turn < 3; ++turn)
        EXPECT_EQ(catalogue.pick(true, turn)->title, nonPersonalised[turn]) << turn;

    const auto personalisedOnly =
        HouseAdCatalogue::parse("[ad]\ntitle = P\nurl = https://example.org/p\n");
    // The result is empty rather than a personalised entry in its place, so the caller has to test
    // it before use.
    EXPECT_FALSE(personalisedOnly.catalogue.pick(true, 0)) << "no non-personalised entry";
    EXPECT_TRUE(personalisedOnly.catalogue.pick(false, 0));
}

TEST(HouseAdColours, HexColoursAreReadChannelByChannel) {
    // One digit short, no leading #, and a G that is no hex digit: each of them gives an empty
    // result.
    EXPECT_FALSE(volandra::parseHexColour("#12345"));
    EXPECT_FALSE(volandra::parseHexColour("123456"));
    EXPECT_FALSE(volandra::parseHexColour("#GG0000"));
    // Upper and lower case mix freely. 80 is 128 and 0a is 10, each divided by 255; the text has
    // no alpha, so the colour comes out opaque.
    const auto colour = volandra::parseHexColour("#80FF0a");
    ASSERT_TRUE(colour);
    EXPECT_FLOAT_EQ(colour->r, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour->g, 1.0f);
    EXPECT_FLOAT_EQ(colour->b, 10.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour->a, 1.0f);
}

}  // namespace
