#pragma once
// The server's open connections: how many in all and per client address key, held under their
// caps, and every one of them reachable for a shutdown. The front counts a connection in at
// accept and the connection counts itself out when it goes. Thread-safe (one lock).

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace volandra::server {

/// Something the server can ask to close once what it is doing is done.
class Closable {
  public:
    virtual ~Closable() = default;
    /// Asks to close: at once when idle, after the answer under way otherwise. Any thread.
    virtual void closeSoon() = 0;
};

class ConnectionTable {
  public:
    ConnectionTable(std::size_t maxTotal, std::size_t maxPerAddress)
        : maxTotal_(maxTotal), maxPerAddress_(maxPerAddress) {}

    enum class Entry { Admitted, TableFull, AddressFull };

    /// Counts `connection` in under `addressKey` unless a cap is reached. An admitted
    /// connection must leave() exactly once.
    Entry enter(const std::string& addressKey, const std::shared_ptr<Closable>& connection);

    /// Counts an admitted connection out again.
    void leave(const std::string& addressKey, const Closable* connection);

    /// Asks every connection in the table to close soon.
    void closeAll();

    /// Connections counted in.
    std::size_t size() const;

    /// The most connections counted in at once since the last call (or since construction);
    /// starts the next count from the present number.
    std::size_t takePeak();

  private:
    std::size_t maxTotal_;
    std::size_t maxPerAddress_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::size_t> perAddress_;
    std::unordered_map<const Closable*, std::weak_ptr<Closable>> open_;
    std::size_t peak_ = 0;
};

}  // namespace volandra::server
