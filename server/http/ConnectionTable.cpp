/*
 * Keeps the open connections under a total cap and a cap per address, and picks idle ones to close
 * as the table fills. One mutex guards the map of connections, the counts per address and the idle
 * list, which idle() appends to and enter() takes from at the front. Connections are asked to
 * close only after the lock is released, because closing may call back into leave().
 */
#include "server/http/ConnectionTable.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace volandra::server {

// With a cap of 10000, room is made from 10000 - 625 = 9375 connections and idleness tracked from
// 5000. A cap of 8 still keeps one place in reserve (7), and the min() stops a cap of 0 from
// wrapping round.
ConnectionTable::ConnectionTable(std::size_t maxTotal, std::size_t maxPerAddress)
    : maxTotal_(maxTotal),
      maxPerAddress_(maxPerAddress),
      roomFrom_(maxTotal - std::min(maxTotal, std::max<std::size_t>(1, maxTotal / 16))),
      tracksIdleFrom_(maxTotal / 2) {}

ConnectionTable::Entry ConnectionTable::enter(const std::string& addressKey,
                                              const std::shared_ptr<Closable>& connection) {
    std::vector<std::shared_ptr<Closable>> toClose;
    Entry entry = Entry::Admitted;
    {
        std::lock_guard lock(mutex_);
        std::size_t& fromAddress = perAddress_[addressKey];
        if (fromAddress >= maxPerAddress_) {
            entry = Entry::AddressFull;
        } else {
            // With the mark at 9375 and 9400 open, none closing, 26 idle ones are picked, leaving
            // 9374. An address already at its own cap never gets here, so it cannot push others
            // out.
            while (open_.size() - closingForRoom_ >= roomFrom_ && !idle_.empty() &&
                   toClose.size() < kMostClosedPerEntry) {
                Open& oldest = open_.at(idle_.front());
                idle_.pop_front();
                // The list node is gone, so idleAt is no longer valid; clearing the flag keeps
                // leave() and busy() from erasing it again.
                oldest.idle = false;
                oldest.closingForRoom = true;
                ++closingForRoom_;
                ++closedForRoom_;
                // One already on its way out still counts until it leaves.
                if (auto alive = oldest.connection.lock())
                    toClose.push_back(std::move(alive));
            }
            // The ones just asked to close still hold their descriptors: the cap stays hard.
            if (open_.size() >= maxTotal_)
                entry = Entry::TableFull;
        }
        if (entry == Entry::Admitted) {
            ++fromAddress;
            // Only a weak reference is held, so the table does not keep a connection alive.
            open_.emplace(connection.get(), Open{connection, {}, false, false});
            count_.store(open_.size(), std::memory_order_relaxed);
            peak_ = std::max(peak_, open_.size());
        } else if (fromAddress == 0) {
            // The lookup above created a zero count for a new address; a refused one must not
            // leave it behind.
            perAddress_.erase(addressKey);
        }
    }
    // Outside the lock: a connection that closes at once leaves the table.
    for (const auto& idleOne : toClose)
        idleOne->closeSoon();
    return entry;
}

// The address count drops even when `connection` is not found, so the key must be the one given to
// enter().
void ConnectionTable::leave(const std::string& addressKey, const Closable* connection) {
    std::lock_guard lock(mutex_);
    if (const auto it = open_.find(connection); it != open_.end()) {
        if (it->second.idle)
            idle_.erase(it->second.idleAt);
        if (it->second.closingForRoom)
            --closingForRoom_;
        open_.erase(it);
        count_.store(open_.size(), std::memory_order_relaxed);
    }
    const auto it = perAddress_.find(addressKey);
    if (it != perAddress_.end() && --it->second == 0)
        perAddress_.erase(it);
}

void ConnectionTable::idle(const Closable* connection) {
    std::lock_guard lock(mutex_);
    const auto it = open_.find(connection);
    // One closing for room must not rejoin the list, or it could be picked and counted twice.
    if (it == open_.end() || it->second.idle || it->second.closingForRoom)
        return;
    it->second.idleAt = idle_.insert(idle_.end(), connection);
    it->second.idle = true;
}

void ConnectionTable::busy(const Closable* connection) {
    std::lock_guard lock(mutex_);
    const auto it = open_.find(connection);
    if (it == open_.end() || !it->second.idle)
        return;
    idle_.erase(it->second.idleAt);
    it->second.idle = false;
}

void ConnectionTable::closeAll() {
    std::vector<std::shared_ptr<Closable>> open;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, entry] : open_)
            if (auto alive = entry.connection.lock())
                open.push_back(std::move(alive));
    }
    // Outside the lock: a connection that closes at once leaves the table.
    for (const auto& connection : open)
        connection->closeSoon();
}

std::size_t ConnectionTable::takePeak() {
    std::lock_guard lock(mutex_);
    // After a peak of 40 with 12 now open, this returns 40 and the next count starts at 12.
    return std::exchange(peak_, open_.size());
}

std::size_t ConnectionTable::size() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

std::size_t ConnectionTable::closedForRoom() const {
    std::lock_guard lock(mutex_);
    return closedForRoom_;
}

}  // namespace volandra::server
