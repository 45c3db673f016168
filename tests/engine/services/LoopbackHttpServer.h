#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the client's tests: one thread, one connection at a
// time, an answer per path from a table given up front ("Connection: close" after each). A path
// answered with `stall` holds its connection open without answering until the client goes; one
// answered with `trickleMs` sends its answer a byte at a time, that many milliseconds apart.
// Each request's head and body (read to its Content-Length) are kept for the test to look at.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace enginetest {

struct ReceivedRequest {
    std::string head;  ///< the request line and header lines, as sent
    std::string body;
};

struct CannedAnswer {
    std::string statusLine = "200 OK";
    std::string body;
    std::string extraHeaders;  ///< each ending "\r\n"
    bool stall = false;
    int trickleMs = 0;
};

class LoopbackHttpServer {
  public:
    explicit LoopbackHttpServer(std::map<std::string, CannedAnswer> answers)
        : answers_(std::move(answers)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackHttpServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int requestsSeen() const { return seen_.load(); }
    /// Connections of stalled paths that the client closed.
    int stallsAbandoned() const { return abandoned_.load(); }
    std::vector<ReceivedRequest> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    /// The Content-Length a request's head gives, or 0.
    static std::size_t contentLength(const std::string& head) {
        std::string lower = head;
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const std::size_t at = lower.find("\r\ncontent-length:");
        return at == std::string::npos ? 0 : std::stoul(lower.substr(at + 17));
    }

    /// Waits up to `ms` for `fd` to become readable, checking the stop flag.
    bool readable(int fd, int ms) {
        pollfd entry{fd, POLLIN, 0};
        return ::poll(&entry, 1, ms) > 0;
    }

    void serve() {
        while (!stop_) {
            if (!readable(listener_, 20))
                continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos && readable(client, 2000)) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            const std::size_t headEnd = request.find("\r\n\r\n");
            ReceivedRequest got{request.substr(0, headEnd), {}};
            if (headEnd != std::string::npos) {
                got.body = request.substr(headEnd + 4);
                const std::size_t length = contentLength(got.head);
                while (got.body.size() < length && readable(client, 2000)) {
                    const ssize_t more = ::recv(client, buffer, sizeof buffer, 0);
                    if (more <= 0)
                        break;
                    got.body.append(buffer, static_cast<std::size_t>(more));
                }
            }
            {
                std::lock_guard lock(mutex_);
                received_.push_back(std::move(got));
            }
            ++seen_;
            const std::size_t start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find(' ', start) - start);
            auto it = answers_.find(path);
            const CannedAnswer answer =
                it != answers_.end() ? it->second : CannedAnswer{"404 Not Found", "", "", false, 0};
            if (answer.stall) {
                // Held until the client hangs up (or the test ends).
                while (!stop_) {
                    if (readable(client, 20) && ::recv(client, buffer, sizeof buffer, 0) <= 0) {
                        ++abandoned_;
                        break;
                    }
                }
            } else {
                const std::string reply =
                    "HTTP/1.1 " + answer.statusLine +
                    "\r\nContent-Length: " + std::to_string(answer.body.size()) +
                    "\r\nConnection: close\r\n" + answer.extraHeaders + "\r\n" + answer.body;
                std::size_t sent = 0;
                while (sent < reply.size() && !stop_) {
                    if (answer.trickleMs > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(answer.trickleMs));
                    const std::size_t piece = answer.trickleMs > 0 ? 1 : reply.size() - sent;
                    const ssize_t put = ::send(client, reply.data() + sent, piece, MSG_NOSIGNAL);
                    if (put <= 0)
                        break;
                    sent += static_cast<std::size_t>(put);
                }
            }
            ::close(client);
        }
    }

    std::map<std::string, CannedAnswer> answers_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> seen_{0};
    std::atomic<int> abandoned_{0};
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> received_;
    std::thread thread_;
};

}  // namespace enginetest
