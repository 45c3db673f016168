// Reachability read from copies of the kernel's route tables and interface states.

#include "engine/services/NetworkState.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Reachability is judged from text files laid out like the kernel's, so the tests write their own
// instead of depending on the network of the machine they run on. Machine makes a temporary
// folder, routes() and interface() fill it, and hasDefaultRoute() reads it through the paths it is
// handed. Its destructor removes the folder, so each case starts with nothing left from the one
// before.
const char* kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

/// A /proc/net and a /sys/class/net of the test's own.
struct Machine {
    // Declared before paths, whose initializer reads it.
    fs::path root = fs::temp_directory_path() / ("network-test-" + std::to_string(getpid()));
    engine::NetworkPaths paths{(root / "proc").string(), (root / "sys").string()};

    // Only the proc folder is made here; an interface has no folder until interface() is called
    // for it.
    Machine() { fs::create_directories(root / "proc"); }
    ~Machine() { fs::remove_all(root); }

    // Both tables are written, the IPv6 one empty by default and without a header line, as in the
    // kernel's own.
    void routes(const std::string& ipv4, const std::string& ipv6 = "") {
        std::ofstream(root / "proc" / "route") << kRouteHeader << ipv4;
        std::ofstream(root / "proc" / "ipv6_route") << ipv6;
    }
    void interface(const std::string& name, const char* flags, const char* state) {
        fs::create_directories(root / "sys" / name);
        std::ofstream(root / "sys" / name / "flags") << flags << "\n";
        std::ofstream(root / "sys" / name / "operstate") << state << "\n";
    }
};

// Destination and mask are both zero, which matches every address and makes this the default
// route.
const std::string kDefaultViaEth0 = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
// A nonzero destination and mask limit this route to one subnet.
const std::string kLocalOnly = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
const std::string kIpv6DefaultViaWlan0 =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fe800000000000000000000000000001 00000400 00000002 00000000 00000003     wlan0\n";
// Also a zero destination with prefix length zero, but its flags, 00200200, lack the lowest bit,
// which marks a route as up.
const std::string kIpv6LoopbackUnreachable =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";

TEST(NetworkState, ADefaultRouteCountsOnlyOnAnInterfaceThatIsUp) {
    // The lowest bit of the interface flags means up: 0x1003 has it and 0x1002 does not. It must
    // be set and the link state must not be "down".
    struct Case {
        const char* what;
        std::string ipv4;
        std::string ipv6;
        const char* flags;
        const char* state;
        bool reachable;
    } cases[] = {
        {"IPv4 default route, link up", kDefaultViaEth0, "", "0x1003", "up", true},
        {"a tunnel that does not know its link", kDefaultViaEth0, "", "0x1003", "unknown", true},
        {"cable out", kDefaultViaEth0, "", "0x1003", "down", false},
        {"interface taken down", kDefaultViaEth0, "", "0x1002", "up", false},
        {"only the local network", kLocalOnly, "", "0x1003", "up", false},
        {"IPv6 default route only", kLocalOnly, kIpv6DefaultViaWlan0, "0x1003", "up", true},
        {"the loopback's unreachable default", "", kIpv6LoopbackUnreachable, "0x9", "unknown",
         false},
        {"garbage in the tables", "eth0 zz yy xx\n\n", "short line\n", "0x1003", "up", false},
    };
    for (const Case& c : cases) {
        Machine m;
        m.routes(c.ipv4, c.ipv6);
        m.interface("eth0", c.flags, c.state);
        // wlan0 shares eth0's state, so the IPv6 route is judged on an interface that is up.
        m.interface("wlan0", c.flags, c.state);
        m.interface("lo", "0x9", "unknown");
        EXPECT_EQ(engine::hasDefaultRoute(m.paths), c.reachable) << c.what;
    }
}

TEST(NetworkState, UnreadableTablesMeanNoRoute) {
    Machine m;
    // The proc folder exists but holds neither table yet.
    EXPECT_FALSE(engine::hasDefaultRoute(m.paths));
    m.routes(kDefaultViaEth0);  // and no interface folder for eth0
    EXPECT_FALSE(engine::hasDefaultRoute(m.paths));
}

}  // namespace
