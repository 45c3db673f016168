#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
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
    explicit RawConnection(int port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        if (socket_ < 0 ||
            connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot connect to port " + std::to_string(port));
        }
    }
    ~RawConnection() { ::close(socket_); }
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
    /// when the server hung up first.
    int readAnswer(std::string* body = nullptr) {
        std::string data;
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
        return std::atoi(data.c_str() + 9);
    }

  private:
    int socket_;
};

}  // namespace volandra::server::testing
