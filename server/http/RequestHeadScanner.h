#pragma once
// Watches the bytes of one request's head as they arrive and tells, as soon as a limit is passed,
// which one: so that an endless request line or an endless run of headers is refused after a few
// kilobytes instead of being buffered first. Knows nothing of HTTP beyond lines. One per
// connection, used on that connection's thread.

#include <cstddef>
#include <string_view>

namespace volandra::server {

/// The limits a request's head must keep, in bytes and lines.
struct RequestHeadLimits {
    std::size_t requestLine = 2048 + 32;  ///< the request line, without its line break
    std::size_t headerBlock = 8192;       ///< the header lines and the blank line after them
    std::size_t headerCount = 64;         ///< header lines
};

class RequestHeadScanner {
  public:
    enum class Verdict {
        NeedMore,        ///< no limit passed, head not yet whole
        Complete,        ///< the head ends at headLength()
        LineTooLong,     ///< the request line is longer than its limit
        HeaderTooLarge,  ///< the header block is larger than its limit
        TooManyHeaders,  ///< more header lines than allowed
    };

    explicit RequestHeadScanner(const RequestHeadLimits& limits) : limits_(limits) {}

    /// Looks at `buffered`, the bytes received so far from the start of this request (each call
    /// with the same bytes as before and maybe more), scanning only what is new.
    Verdict scan(std::string_view buffered);

    /// Bytes of the whole head, blank line included; valid once scan() said Complete.
    std::size_t headLength() const { return headLength_; }

    /// Starts over for the next request.
    void reset() { *this = RequestHeadScanner(limits_); }

  private:
    RequestHeadLimits limits_;
    std::size_t scanned_ = 0;      ///< bytes already looked at
    std::size_t lineStart_ = 0;    ///< where the line being scanned began
    std::size_t headerStart_ = 0;  ///< where the header block began (0 while in the request line)
    std::size_t headerLines_ = 0;
    bool inHeaders_ = false;
    std::size_t headLength_ = 0;
};

}  // namespace volandra::server
