/*
 * Finds the process's accepted sockets through /proc/self/fd and shuts those that have gone too
 * long without a whole request. The HTTP side reports through requestBegan and requestEnded, which
 * are matched to sockets by the peer's "address:port" text. sweep() joins the two views, called
 * periodically from the thread that runs watch(). firstSeen_ belongs to the sweep, while peer
 * activity is split by port over shards with a mutex each, so a report waits only for its own
 * shard.
 */
#include "server/ConnectionWatchdog.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace volandra::server {

namespace {

/// "address:port" of a peer, in the form the HTTP layer reports it.
std::string peerKey(const std::string& address, int port) {
    // Both sides must build this text alike, or a busy connection would look idle to sweep().
    return address + ":" + std::to_string(port);
}

/// The peer of `fd` when it is a connected TCP socket accepted on local port `port`.
bool peerOf(int fd, int port, std::string& key) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return false;
    }
    const auto localPort = [&]() -> int {
        if (local.ss_family == AF_INET) {
            return ntohs(reinterpret_cast<sockaddr_in&>(local).sin_port);
        }
        if (local.ss_family == AF_INET6) {
            return ntohs(reinterpret_cast<sockaddr_in6&>(local).sin6_port);
        }
        return -1;
    }();
    int listening = 0;
    socklen_t optionLength = sizeof listening;
    // The listening socket has the same local port but no client, so it is ruled out.
    if (localPort != port ||
        getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optionLength) != 0 || listening) {
        return false;
    }
    sockaddr_storage peer{};
    length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        return false;
    }
    char text[INET6_ADDRSTRLEN] = {};
    int peerPort = 0;
    if (peer.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<sockaddr_in&>(peer);
        inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        peerPort = ntohs(in.sin_port);
    } else if (peer.ss_family == AF_INET6) {
        const auto& in = reinterpret_cast<sockaddr_in6&>(peer);
        inet_ntop(AF_INET6, &in.sin6_addr, text, sizeof text);
        peerPort = ntohs(in.sin6_port);
    } else {
        return false;
    }
    key = peerKey(text, peerPort);
    return true;
}

/// The sockets of this process accepted on `port`, as (descriptor, peer key).
std::vector<std::pair<int, std::string>> acceptedSockets(int port) {
    std::vector<std::pair<int, std::string>> sockets;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) {
        return sockets;
    }
    const int own = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, and the descriptor that reading the folder
        // itself uses.
        if (*end != '\0' || end == entry->d_name || fd == own) {
            continue;
        }
        struct stat info {};
        std::string key;
        if (fstat(static_cast<int>(fd), &info) == 0 && S_ISSOCK(info.st_mode) &&
            peerOf(static_cast<int>(fd), port, key)) {
            sockets.emplace_back(static_cast<int>(fd), std::move(key));
        }
    }
    closedir(folder);
    return sockets;
}

}  // namespace

ConnectionWatchdog::ConnectionWatchdog(int port, std::chrono::milliseconds deadline, LogSink log)
    : port_(port), deadline_(deadline), log_(std::move(log)) {
    // A zero deadline starts no thread, and the report methods then return at once, so no activity
    // piles up that no sweep would clear.
    if (deadline_.count() > 0) {
        thread_ = std::thread([this] { watch(); });
    }
}

ConnectionWatchdog::~ConnectionWatchdog() {
    {
        // The flag is set under the mutex, so watch() cannot miss it between testing it and going
        // to sleep. join() then waits out a sweep under way, before the members it uses are
        // destroyed.
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopChanged_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ConnectionWatchdog::requestBegan(const std::string& address, int port) {
    if (deadline_.count() == 0) {
        return;
    }
    Shard& shard = shardOf(port);
    std::lock_guard lock(shard.mutex);
    Activity& activity = shard.peers[peerKey(address, port)];
    ++activity.busy;
    activity.last = Clock::now();
}

void ConnectionWatchdog::requestEnded(const std::string& address, int port) {
    if (deadline_.count() == 0) {
        return;
    }
    Shard& shard = shardOf(port);
    std::lock_guard lock(shard.mutex);
    Activity& activity = shard.peers[peerKey(address, port)];
    // Stops at 0, so an end without a matching begin cannot make the count negative and hide the
    // next request.
    activity.busy = std::max(0, activity.busy - 1);
    activity.last = Clock::now();
}

int ConnectionWatchdog::sweep(Clock::time_point now) {
    std::lock_guard sweeping(sweepMutex_);
    const auto sockets = acceptedSockets(port_);
    std::unordered_map<std::string, Clock::time_point> seen;
    int closed = 0;
    for (const auto& [fd, key] : sockets) {
        const auto known = firstSeen_.find(key);
        Clock::time_point since = known == firstSeen_.end() ? now : known->second;
        seen.emplace(key, since);
        // The port follows the last colon and picks the same shard the reports used: 50213 % 16 is
        // 5.
        const int peerPort = std::atoi(key.c_str() + key.rfind(':') + 1);
        {
            Shard& shard = shardOf(peerPort);
            std::lock_guard lock(shard.mutex);
            if (const auto it = shard.peers.find(key); it != shard.peers.end()) {
                if (it->second.busy > 0) {
                    continue;
                }
                // The later of the two starts counts: first seen at 0 s, an answer ended at 8 s
                // and a 10 s deadline allow until 18 s.
                since = std::max(since, it->second.last);
            }
        }
        if (now - since <= deadline_) {
            continue;
        }
        // The descriptor may have been closed and reused since it was listed: a duplicate pins
        // the socket, which is shut only when it still belongs to the same peer.
        const int pinned = dup(fd);
        std::string pinnedKey;
        if (pinned >= 0) {
            if (peerOf(pinned, port_, pinnedKey) && pinnedKey == key) {
                // Logged first, so the line is there by the time the client sees the close.
                if (log_) {
                    char seconds[32];
                    std::snprintf(seconds, sizeof seconds, "%.1f", deadline_.count() / 1000.0);
                    log_("closed the connection from " + key + ": no whole request within " +
                         seconds + " s");
                }
                // shutdown acts on the connection itself, whichever descriptor is used, so the
                // server's own descriptor sees the end but stays the server's to close; only the
                // duplicate is closed here.
                shutdown(pinned, SHUT_RDWR);
                ++closed;
            }
            close(pinned);
        }
    }
    firstSeen_.swap(seen);
    // Forget the activity of connections that are gone (a new connection from the same port
    // only ever gets a later start, never an earlier one).
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        std::erase_if(shard.peers, [&](const auto& item) {
            // The age test keeps the recent activity of a connection accepted after the sockets
            // were listed, which is not in firstSeen_ yet.
            return item.second.busy == 0 && !firstSeen_.contains(item.first) &&
                   now - item.second.last > deadline_;
        });
    }
    return closed;
}

void ConnectionWatchdog::watch() {
    // A quarter of the deadline, held within 50 to 1000 ms: 2000 ms gives 500, 10000 ms gives
    // 1000.
    const auto interval =
        std::clamp(deadline_ / 4, std::chrono::milliseconds(50), std::chrono::milliseconds(1000));
    std::unique_lock lock(stopMutex_);
    while (!stopChanged_.wait_for(lock, interval, [&] { return stopping_; })) {
        // Unlocked during the sweep, so the destructor can set stopping_ without waiting for it.
        lock.unlock();
        sweep(Clock::now());
        lock.lock();
    }
}

}  // namespace volandra::server
