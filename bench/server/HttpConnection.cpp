/*
 * Sends HTTP requests over a loopback socket that is kept between calls, and reads each answer by
 * its Content-Length. An exchange connects if there is no socket, sends the whole request, then
 * collects the answer in a buffer that outlives the call. Socket and buffer belong together:
 * closing drops both, and the next exchange starts from nothing. An object has no locking, so it
 * serves one thread at a time.
 */
#include "HttpConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace volandra::bench {

bool connectToLoopback(int socket, int port, const std::string& sourceAddress) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &target.sin_addr);
    // The source port is left at zero, so the kernel picks a free one. Binding must come before
    // connecting, which would otherwise choose the source address itself.
    return bind(socket, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
           connect(socket, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0;
}

HttpConnection::HttpConnection(int port, std::string sourceAddress)
    : port_(port), sourceAddress_(std::move(sourceAddress)) {}

HttpConnection::~HttpConnection() {
    close();
}

void HttpConnection::close() {
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    // Bytes of a half-read answer must not be taken for the start of an answer on the next
    // connection.
    buffer_.clear();
}

bool HttpConnection::connectIfNeeded() {
    if (socket_ >= 0) {
        return true;
    }
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        return false;
    }
    const int on = 1;
    // Turns off Nagle's algorithm, so small writes are not held back and do not distort the
    // timings.
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (!connectToLoopback(socket_, port_, sourceAddress_)) {
        close();
        return false;
    }
    return true;
}

int HttpConnection::get(std::string_view target, std::string* body) {
    std::string request = "GET ";
    request.append(target).append(" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    return exchange(request, body);
}

void HttpConnection::sendAndHangUp(std::string_view bytes) {
    if (connectIfNeeded()) {
        ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    close();
}

int HttpConnection::exchange(std::string_view request, std::string* body) {
    // A kept-alive connection the server has just closed fails on first use: retry once on a
    // fresh one, as every HTTP client does.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Must be noted before connecting, which sets the socket. A failure on a reused connection
        // closes it and loops, while a failure on a fresh one is final.
        const bool fresh = socket_ < 0;
        if (!connectIfNeeded()) {
            return -1;
        }
        std::size_t sent = 0;
        while (sent < request.size()) {
            const ssize_t n =
                ::send(socket_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        const int status = sent == request.size() ? readAnswer(body) : -1;
        if (status >= 0 || fresh) {
            return status;
        }
        close();
    }
    return -1;
}

int HttpConnection::readAnswer(std::string* body) {
    std::size_t headerEnd = std::string::npos;
    char chunk[16384];
    while ((headerEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            close();
            return -1;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    const std::string head = buffer_.substr(0, headerEnd);
    // "HTTP/1.1 200" is 12 characters, the shortest head that holds a status at offset 9.
    if (head.size() < 12 || head.compare(0, 5, "HTTP/") != 0) {
        close();
        return -1;
    }
    const int status = std::atoi(head.c_str() + 9);
    std::size_t length = 0;
    // HTTP/1.0 closes after an answer by default, while 1.1 stays open unless a Connection header
    // says close.
    bool closeAfter = head.compare(0, 8, "HTTP/1.0") == 0;
    std::size_t lineStart = head.find("\r\n");
    while (lineStart != std::string::npos) {
        lineStart += 2;
        const std::size_t lineEnd = head.find("\r\n", lineStart);
        // On the last header lineEnd is npos, so substr runs to the end of the head and the loop
        // then stops.
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0) {
            length = std::strtoul(line.c_str() + 15, nullptr, 10);
        } else if (strncasecmp(line.c_str(), "Connection:", 11) == 0 &&
                   line.find("close") != std::string::npos) {
            closeAfter = true;
        }
        lineStart = lineEnd;
    }
    // The 4 is the blank line's "\r\n\r\n": with headers ending at 80 and a length of 20, the
    // answer takes 104 bytes. Without a Content-Length the body counts as empty.
    const std::size_t total = headerEnd + 4 + length;
    while (buffer_.size() < total) {
        const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            close();
            return -1;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
    if (body) {
        body->assign(buffer_, headerEnd + 4, length);
    }
    // Removes just this answer, after the body is copied out, so that bytes already read beyond it
    // stay for the next call.
    buffer_.erase(0, total);
    if (closeAfter) {
        close();
    }
    return status;
}

}  // namespace volandra::bench
