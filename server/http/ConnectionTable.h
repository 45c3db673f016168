#pragma once
// The server's open connections: how many in all and per client address key, held under their
// caps, and every one of them reachable for a shutdown. The front counts a connection in at
// accept and the connection counts itself out when it goes. Thread-safe (one lock).
//
// Room for new clients: a connection tells the table while it is idle (waiting for a request
// of which no byte has come: kept alive after an answer, or silent since its accept). Once the
// table is near full (within a sixteenth of its cap), each new connection has the oldest idle
// ones closed until the table is back under that mark, as nginx does with its reusable
// connections: so a crowd of idle connections cannot keep new clients out, while a connection
// part-way through a request or an answer is never closed for room. A connection going idle
// while the table is less than half full is not told (tracksIdle()): there is room enough then,
// and the lock it would take twice a request would cost every busy server its throughput.

#include <atomic>
#include <cstddef>
#include <list>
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
    ConnectionTable(std::size_t maxTotal, std::size_t maxPerAddress);

    enum class Entry { Admitted, TableFull, AddressFull };

    /// Counts `connection` in under `addressKey` unless a cap is reached, first asking the oldest
    /// idle connections to close when the table is near full. An admitted connection must
    /// leave() exactly once.
    Entry enter(const std::string& addressKey, const std::shared_ptr<Closable>& connection);

    /// Counts an admitted connection out again.
    void leave(const std::string& addressKey, const Closable* connection);

    /// An admitted `connection` is idle from now on: it may be closed to make room, the longest
    /// idle first. Nothing when it is idle already or is being closed for room.
    void idle(const Closable* connection);

    /// An admitted `connection` has begun to receive a request (or is closing): it is no longer
    /// closed to make room.
    void busy(const Closable* connection);

    /// Whether a connection going idle now should tell the table: the table is at least half
    /// full. A hint, read without the lock.
    bool tracksIdle() const { return count_.load(std::memory_order_relaxed) >= tracksIdleFrom_; }

    /// Asks every connection in the table to close soon.
    void closeAll();

    /// Connections counted in.
    std::size_t size() const;

    /// Idle connections asked to close to make room, since construction.
    std::size_t closedForRoom() const;

    /// The most connections counted in at once since the last call (or since construction);
    /// starts the next count from the present number.
    std::size_t takePeak();

  private:
    /// Most idle connections one new connection has closed: a burst of arrivals frees room
    /// gradually rather than emptying the table of its kept-alive clients at once.
    static constexpr std::size_t kMostClosedPerEntry = 32;

    struct Open {
        std::weak_ptr<Closable> connection;
        std::list<const Closable*>::iterator idleAt;  ///< valid while `idle`
        bool idle = false;
        bool closingForRoom = false;  ///< asked to close to make room, not yet gone
    };

    std::size_t maxTotal_;
    std::size_t maxPerAddress_;
    /// Connections (not counting those closing for room) from which a new one makes room.
    std::size_t roomFrom_;
    std::size_t tracksIdleFrom_;
    std::atomic<std::size_t> count_{0};  ///< open_.size(), for tracksIdle()
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::size_t> perAddress_;
    std::unordered_map<const Closable*, Open> open_;
    std::list<const Closable*> idle_;  ///< idle connections, longest idle first
    std::size_t closingForRoom_ = 0;   ///< entries of open_ with closingForRoom
    std::size_t closedForRoom_ = 0;
    std::size_t peak_ = 0;
};

}  // namespace volandra::server
