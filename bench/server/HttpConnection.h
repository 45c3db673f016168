#pragma once

#include <string>
#include <string_view>

namespace volandra::bench {

/// Binds `socket` (a TCP socket of its caller's making, its options already set) to
/// `sourceAddress` and connects it to `port` on 127.0.0.1; false when either step fails, and
/// the caller closes the socket.
bool connectToLoopback(int socket, int port, const std::string& sourceAddress);

/// One kept-alive HTTP/1.1 connection to a loopback port, speaking just enough of the protocol
/// to time GET requests: reconnects by itself when the server closes between answers.
class HttpConnection {
  public:
    /// `sourceAddress` picks the loopback address the connection comes from (127.0.0.x), so
    /// that many short connections do not run out of ports.
    explicit HttpConnection(int port, std::string sourceAddress = "127.0.0.1");
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    /// Sends `request` (a whole request, line and headers) and reads the answer. Returns the
    /// status, or -1 when the connection failed or closed without a complete answer.
    int exchange(std::string_view request, std::string* body = nullptr);

    /// Sends `bytes` and hangs up without waiting for an answer (a client that goes away).
    void sendAndHangUp(std::string_view bytes);

    /// GETs `target` on the kept-alive connection.
    int get(std::string_view target, std::string* body = nullptr);

    /// Closes the connection; the next exchange opens a new one.
    void close();

  private:
    bool connectIfNeeded();
    int readAnswer(std::string* body);

    int port_;
    std::string sourceAddress_;
    int socket_ = -1;
    std::string buffer_;  ///< bytes read beyond the previous answer
};

}  // namespace volandra::bench
