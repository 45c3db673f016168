#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace volandra::server::testing {

/// A bare TCP connection to a loopback port, for tests that must control every byte sent and
/// see exactly when the server hangs up (an HTTP client library would quietly reconnect).
class RawConnection {
  public:
    /// Connects to `port` on 127.0.0.1 from `source` (any loopback address), from `localPort`
    /// when not 0. A send blocks for at most 10 s.
    explicit RawConnection(int port, const char* source = "127.0.0.1", int localPort = 0)
        : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (socket_ < 0) {
            throw std::runtime_error("cannot make a socket");
        }
        const int on = 1;
        setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const timeval sendLimit{10, 0};
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(static_cast<uint16_t>(localPort));
        inet_pton(AF_INET, source, &local.sin_addr);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        if (bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(socket_);
            throw std::runtime_error("cannot connect to port " + std::to_string(port) + " from " +
                                     source);
        }
    }
    ~RawConnection() {
        if (socket_ >= 0) {
            ::close(socket_);
        }
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    /// The local (client-side) port.
    int localPort() const {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

    /// False once the server has hung up.
    bool send(std::string_view bytes) {
        return ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    /// Closes with a reset, leaving no TIME_WAIT behind: the local port is free again at once.
    void reset() {
        const linger abort{1, 0};
        setsockopt(socket_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(socket_);
        socket_ = -1;
    }

    /// True when the server has sent something (or hung up) within `wait`; reads nothing.
    bool hasBytesWithin(std::chrono::milliseconds wait) {
        pollfd fd{socket_, POLLIN, 0};
        return poll(&fd, 1, static_cast<int>(wait.count())) > 0;
    }

    int descriptor() const { return socket_; }

    /// True when the server has hung up (or reset) within `wait`; bytes it sent are dropped.
    bool closedWithin(std::chrono::milliseconds wait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd fd{socket_, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char buffer[4096];
            if (::recv(socket_, buffer, sizeof buffer, 0) <= 0) {
                return true;
            }
        }
    }

    /// Reads one whole answer (headers and a Content-Length body) and returns its status; -1
    /// when the server hung up first. Bytes after it are kept for the next call.
    int readAnswer(std::string* body = nullptr) {
        std::string data = std::move(pending_);
        pending_.clear();
        char buffer[4096];
        std::size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return -1;
            }
            data.append(buffer, static_cast<std::size_t>(n));
        }
        const std::size_t lengthAt = data.find("Content-Length: ");
        const std::size_t length =
            lengthAt < headerEnd ? std::strtoul(data.c_str() + lengthAt + 16, nullptr, 10) : 0;
        while (data.size() < headerEnd + 4 + length) {
            const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                return -1;
            }
            data.append(buffer, static_cast<std::size_t>(n));
        }
        if (body) {
            *body = data.substr(headerEnd + 4, length);
        }
        // Answers to pipelined requests may have come in the same read.
        pending_ = data.substr(headerEnd + 4 + length);
        return std::atoi(data.c_str() + 9);
    }

  private:
    int socket_;
    std::string pending_;  ///< received after the last answer read
};

}  // namespace volandra::server::testing
