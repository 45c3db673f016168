// The connection table's caps and how it makes room: near full, the longest idle connections
// are asked to close, never one that is receiving a request, and the cap itself stays hard.

#include "server/http/ConnectionTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace volandra::server {
namespace {

/// A connection that only counts how often it was asked to close.
struct CountedConnection final : Closable {
    int closeRequests = 0;
    void closeSoon() override { ++closeRequests; }
};

/// A table and the connections let into it, by the order they came.
struct Table {
    ConnectionTable table;
    std::vector<std::shared_ptr<CountedConnection>> connections;
    std::vector<std::string> keys;

    Table(std::size_t total, std::size_t perAddress) : table(total, perAddress) {}

    ConnectionTable::Entry enter(const std::string& key) {
        auto connection = std::make_shared<CountedConnection>();
        const auto entry = table.enter(key, connection);
        if (entry == ConnectionTable::Entry::Admitted) {
            connections.push_back(connection);
            keys.push_back(key);
        }
        return entry;
    }
    /// Indices of the connections asked to close.
    std::vector<std::size_t> asked() const {
        std::vector<std::size_t> indices;
        for (std::size_t i = 0; i < connections.size(); ++i)
            if (connections[i]->closeRequests > 0)
                indices.push_back(i);
        return indices;
    }
    void leave(std::size_t i) { table.leave(keys[i], connections[i].get()); }
};

using Entry = ConnectionTable::Entry;
using Indices = std::vector<std::size_t>;

TEST(ConnectionTable, NearFullTheLongestIdleConnectionsCloseFirst) {
    // 32 in all: room is made from 30 on (a sixteenth of the cap kept free).
    Table t(32, 32);
    for (int i = 0; i < 30; ++i) {
        // Idle connections are worth telling it about from half full on.
        EXPECT_EQ(t.table.tracksIdle(), i >= 16) << i;
        ASSERT_EQ(t.enter("198.51.100." + std::to_string(i % 3)), Entry::Admitted);
    }
    // Idle in this order: 5, then 2, then 7; 3 went idle and began a request again.
    t.table.idle(t.connections[5].get());
    t.table.idle(t.connections[2].get());
    t.table.idle(t.connections[3].get());
    t.table.idle(t.connections[7].get());
    t.table.busy(t.connections[3].get());
    t.table.idle(t.connections[5].get());  // still idle since before: keeps its place

    EXPECT_EQ(t.enter("203.0.113.9"), Entry::Admitted);
    EXPECT_EQ(t.asked(), (Indices{5}));
    // Still closing (it has not left), so the next one makes room from the next idle one.
    EXPECT_EQ(t.enter("203.0.113.9"), Entry::Admitted);
    EXPECT_EQ(t.asked(), (Indices{2, 5}));
    t.leave(5);
    t.leave(2);
    EXPECT_EQ(t.table.size(), 30u);
    EXPECT_EQ(t.enter("203.0.113.9"), Entry::Admitted);
    EXPECT_EQ(t.asked(), (Indices{2, 5, 7}));
    EXPECT_EQ(t.table.closedForRoom(), 3u);
    // Nothing idle is left: the table fills to its cap and then refuses, asking no one.
    EXPECT_EQ(t.enter("203.0.113.9"), Entry::Admitted);
    EXPECT_EQ(t.table.size(), 32u);
    EXPECT_EQ(t.enter("203.0.113.10"), Entry::TableFull);
    EXPECT_EQ(t.asked(), (Indices{2, 5, 7}));
    for (const auto& c : t.connections)
        EXPECT_LE(c->closeRequests, 1);
}

TEST(ConnectionTable, AFullTableOfIdleConnectionsRefusesUntilOneHasLeft) {
    Table t(4, 4);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(t.enter("198.51.100.1"), Entry::Admitted);
    for (int i = 0; i < 3; ++i)
        t.table.idle(t.connections[i].get());
    // From 3 of 4 on, each new connection has the longest idle one closed.
    EXPECT_EQ(t.enter("198.51.100.2"), Entry::Admitted);
    EXPECT_EQ(t.asked(), (Indices{0}));
    // Full while the closing one holds its place: refused, with the next one asked to close.
    EXPECT_EQ(t.enter("198.51.100.3"), Entry::TableFull);
    EXPECT_EQ(t.asked(), (Indices{0, 1}));
    t.leave(0);
    EXPECT_EQ(t.enter("198.51.100.3"), Entry::Admitted);
    EXPECT_EQ(t.table.size(), 4u);
    // A connection gone from the table is no longer closable for room.
    t.leave(1);
    t.leave(2);
    EXPECT_EQ(t.enter("198.51.100.4"), Entry::Admitted);
    EXPECT_EQ(t.asked(), (Indices{0, 1}));
}

TEST(ConnectionTable, AnAddressAtItsCapIsRefusedWithoutClosingAnyone) {
    Table t(4, 2);
    ASSERT_EQ(t.enter("198.51.100.1"), Entry::Admitted);
    ASSERT_EQ(t.enter("198.51.100.1"), Entry::Admitted);
    ASSERT_EQ(t.enter("198.51.100.2"), Entry::Admitted);
    for (std::size_t i = 0; i < 3; ++i)
        t.table.idle(t.connections[i].get());
    EXPECT_EQ(t.enter("198.51.100.1"), Entry::AddressFull);
    EXPECT_TRUE(t.asked().empty());
    t.leave(0);
    EXPECT_EQ(t.enter("198.51.100.1"), Entry::Admitted);
}

}  // namespace
}  // namespace volandra::server
