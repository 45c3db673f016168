#include "support/server/ProtocolTargets.h"
#include "support/server/TestDatabases.h"

#include "common/Md5.h"
#include "server/protocol/AddRateLimiter.h"
#include "server/protocol/ClientAddress.h"
#include "server/protocol/ScoreService.h"
#include "server/store/ScoreStore.h"

#include <gtest/gtest.h>

namespace volandra::server {
namespace {

using Clock = AddRateLimiter::Clock;

TEST(ClientAddress, IPv6IsCountedByItsSlash64AndMappedIPv4AsIPv4) {
    EXPECT_EQ(clientAddressKey("203.0.113.7"), "203.0.113.7");
    EXPECT_EQ(clientAddressKey("::ffff:203.0.113.7"), "203.0.113.7");
    EXPECT_EQ(clientAddressKey("2001:db8:1:2:aaaa:bbbb:cccc:dddd"), "2001:db8:1:2::/64");
    EXPECT_EQ(clientAddressKey("2001:db8:1:2::1"), clientAddressKey("2001:db8:1:2:ffff::9"));
    EXPECT_NE(clientAddressKey("2001:db8:1:2::1"), clientAddressKey("2001:db8:1:3::1"));
}

TEST(ClientAddress, NetworksAreIPv4Slash24AndIPv6Slash48) {
    struct Case {
        const char* address;
        const char* network;
    } cases[] = {
        {"203.0.113.7", "203.0.113.0/24"},
        {"203.0.113.255", "203.0.113.0/24"},
        {"0.0.0.0", "0.0.0.0/24"},
        {"::ffff:203.0.113.7", "203.0.113.0/24"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1::/48"},
        {"2001:db8:1:ffff::1", "2001:db8:1::/48"},
        {"2001:db8:2::1", "2001:db8:2::/48"},
        {"::1", "::/48"},
        {"not an address", "not an address"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clientNetworkKey(c.address), c.network) << c.address;
}

// 100 adds from 100 addresses of one /24 at once: the network's burst is all they get together,
// while another network and the addresses' own limits are untouched.
TEST(AddRateLimiter, TheAddressesOfOneNetworkShareItsLimit) {
    AddLimits limits;
    limits.perNetworkPerMinute = 60;
    limits.networkBurst = 40;
    limits.perNamePerMinute = 0;
    AddRateLimiter limiter(limits);
    const auto now = Clock::now();
    int taken = 0;
    std::optional<AddRefusal> lastRefusal;
    for (int i = 0; i < 100; ++i) {
        const auto refusal = limiter.admit("198.51.100." + std::to_string(i), "p", now);
        taken += !refusal;
        if (refusal)
            lastRefusal = refusal;
    }
    EXPECT_EQ(taken, 40);
    ASSERT_TRUE(lastRefusal);
    EXPECT_STREQ(lastRefusal->reason, "too many adds from this network");
    EXPECT_GE(lastRefusal->retryAfterSeconds, 1);
    EXPECT_FALSE(limiter.admit("198.51.101.1", "p", now));  // the next /24
    // The same for the /64s of one IPv6 /48.
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(limiter.admit("2001:db8:7:" + std::to_string(i) + "::1", "p", now)) << i;
    EXPECT_TRUE(limiter.admit("2001:db8:7:ff::1", "p", now));
    EXPECT_FALSE(limiter.admit("2001:db8:8::1", "p", now));
    // A refused add took nothing: a second later the network has one add again.
    EXPECT_FALSE(limiter.admit("198.51.100.200", "p", now + std::chrono::seconds(1)));
}

AddLimits strictLimits() {
    AddLimits limits;
    limits.perAddressPerMinute = 60;
    limits.addressBurst = 5;
    limits.perNamePerMinute = 1;
    limits.nameBurst = 2;
    limits.failuresPerMinute = 1;
    limits.failureBurst = 3;
    return limits;
}

TEST(AddRateLimiter, NamesAndFailuresHaveLimitsOfTheirOwnUnderTheAddresssOne) {
    AddRateLimiter limiter(strictLimits());
    const auto now = Clock::now();
    // One name: its own burst, then refused while other names still go in.
    EXPECT_FALSE(limiter.admit("198.51.100.1", "ana", now));
    EXPECT_FALSE(limiter.admit("198.51.100.1", "ana", now));
    const auto nameWait = limiter.admit("198.51.100.1", "ana", now);
    ASSERT_TRUE(nameWait);
    EXPECT_GE(nameWait->retryAfterSeconds, 1);
    EXPECT_LE(nameWait->retryAfterSeconds, 60);
    EXPECT_FALSE(limiter.admit("198.51.100.2", "ana", now));  // another address
    // Failures run out without touching the good adds.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(limiter.failed("198.51.100.1", now)) << i;
    }
    EXPECT_TRUE(limiter.failed("198.51.100.1", now));
    EXPECT_FALSE(limiter.admit("198.51.100.1", "bruno", now));
    EXPECT_FALSE(limiter.admit("198.51.100.1", "carla", now));
    // The address's own burst of 5: ana twice, bruno, carla, one more, then refused.
    EXPECT_FALSE(limiter.admit("198.51.100.1", "dora", now));
    EXPECT_TRUE(limiter.admit("198.51.100.1", "eva", now));
    // A refused add takes nothing: a minute later the name's bucket has one add again.
    EXPECT_FALSE(limiter.admit("198.51.100.1", "ana", now + std::chrono::seconds(61)));
    // Addresses of one /64 share their limits.
    AddRateLimiter v6(strictLimits());
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(v6.admit("2001:db8::" + std::to_string(i + 1), "n" + std::to_string(i), now));
    }
    EXPECT_TRUE(v6.admit("2001:db8::ff", "other", now));
    EXPECT_FALSE(v6.admit("2001:db8:0:1::1", "other", now));
}

// Through the protocol: a client behind a shared address sending forged adds is refused 429
// once its failures run out, while a player at the same address keeps adding.
TEST(AddRateLimiter, ForgedAddsDoNotLockOutAPlayerBehindTheSameAddress) {
    testing::TempFolder folder;
    const auto store = openScoreStore((folder.path() / "s.db").string(), 1);
    ServerSettings settings = defaultServerSettings();
    settings.sharedKey = "limiter-key";
    AddRateLimiter limiter(strictLimits());
    ScoreService protocol(*store, limiter, settings);
    const std::string shared = "192.0.2.50";
    std::vector<int> forged;
    for (int i = 0; i < 5; ++i) {
        forged.push_back(
            protocol.answer("GET", testing::addTarget("wrong-key", "eve", i, 0), shared).status);
    }
    EXPECT_EQ(forged, (std::vector<int>{403, 403, 403, 429, 429}));
    const ProtocolAnswer refused =
        protocol.answer("GET", testing::addTarget("wrong-key", "eve", 9, 0), shared);
    EXPECT_EQ(refused.rejection, "too many failed adds from this address");
    EXPECT_GE(refused.retryAfterSeconds, 1);
    EXPECT_EQ(
        protocol.answer("GET", testing::addTarget("limiter-key", "ana", 10, 0), shared).status,
        200);
    EXPECT_EQ(
        protocol.answer("GET", testing::addTarget("limiter-key", "bruno", 11, 0), shared).status,
        200);
    // A score spelled otherwise than the game spells it is refused, whatever it is signed with.
    EXPECT_EQ(
        protocol.answer("GET", testing::addTarget("limiter-key", "ana", 10, 0), shared).status,
        200);
    const std::string padded = "/scores/addscore.php?name=ana&score=010&diff=0&hash=" +
                               md5Hex(std::string("ana") + "010" + "limiter-key");
    EXPECT_EQ(protocol.answer("GET", padded, shared).status, 400);
    EXPECT_EQ(store->all().size(), 3u);
}

// A reload changes the limits of the adds that come after, keeping what each address has used.
TEST(AddRateLimiter, NewLimitsHoldForTheNextAddsAndKeepWhatWasUsed) {
    AddRateLimiter limiter(60, 2);
    const auto now = Clock::now();
    EXPECT_FALSE(limiter.admit("10.0.0.1", now));
    EXPECT_FALSE(limiter.admit("10.0.0.1", now));
    EXPECT_TRUE(limiter.admit("10.0.0.1", now));

    AddLimits off;
    off.perAddressPerMinute = off.perNetworkPerMinute = off.perNamePerMinute = 0;
    off.failuresPerMinute = 0;
    limiter.setLimits(off);
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(limiter.admit("10.0.0.1", now));

    AddLimits tight = off;
    tight.perAddressPerMinute = 6;
    tight.addressBurst = 1;
    limiter.setLimits(tight);
    EXPECT_FALSE(limiter.admit("10.0.0.2", now));
    const auto refusal = limiter.admit("10.0.0.2", now);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->retryAfterSeconds, 10);
}

}  // namespace
}  // namespace volandra::server
