#include "server/http/ConnectionTable.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace volandra::server {

ConnectionTable::Entry ConnectionTable::enter(const std::string& addressKey,
                                              const std::shared_ptr<Closable>& connection) {
    std::lock_guard lock(mutex_);
    if (open_.size() >= maxTotal_)
        return Entry::TableFull;
    std::size_t& fromAddress = perAddress_[addressKey];
    if (fromAddress >= maxPerAddress_) {
        if (fromAddress == 0)
            perAddress_.erase(addressKey);
        return Entry::AddressFull;
    }
    ++fromAddress;
    open_.emplace(connection.get(), connection);
    peak_ = std::max(peak_, open_.size());
    return Entry::Admitted;
}

void ConnectionTable::leave(const std::string& addressKey, const Closable* connection) {
    std::lock_guard lock(mutex_);
    open_.erase(connection);
    const auto it = perAddress_.find(addressKey);
    if (it != perAddress_.end() && --it->second == 0)
        perAddress_.erase(it);
}

void ConnectionTable::closeAll() {
    std::vector<std::shared_ptr<Closable>> open;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [key, connection] : open_)
            if (auto alive = connection.lock())
                open.push_back(std::move(alive));
    }
    // Outside the lock: a connection that closes at once leaves the table.
    for (const auto& connection : open)
        connection->closeSoon();
}

std::size_t ConnectionTable::takePeak() {
    std::lock_guard lock(mutex_);
    return std::exchange(peak_, open_.size());
}

std::size_t ConnectionTable::size() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

}  // namespace volandra::server
