#include "server/http/RequestHeadScanner.h"

namespace volandra::server {

RequestHeadScanner::Verdict RequestHeadScanner::scan(std::string_view buffered) {
    for (; scanned_ < buffered.size(); ++scanned_) {
        if (buffered[scanned_] != '\n')
            continue;
        // A line ends here; its length leaves out the line break (LF or CRLF).
        std::size_t length = scanned_ - lineStart_;
        if (length > 0 && buffered[scanned_ - 1] == '\r')
            --length;
        if (!inHeaders_) {
            // Blank lines before a request line are skipped by HTTP parsers; they count as
            // part of the request line's allowance here.
            if (length > limits_.requestLine || scanned_ + 1 > limits_.requestLine + 2)
                return Verdict::LineTooLong;
            if (length > 0) {
                inHeaders_ = true;
                headerStart_ = scanned_ + 1;
            }
        } else if (length == 0) {
            if (scanned_ + 1 - headerStart_ > limits_.headerBlock)
                return Verdict::HeaderTooLarge;
            headLength_ = scanned_ + 1;
            ++scanned_;
            return Verdict::Complete;
        } else if (++headerLines_ > limits_.headerCount) {
            return Verdict::TooManyHeaders;
        }
        lineStart_ = scanned_ + 1;
    }
    if (!inHeaders_) {
        // The line break itself may still come: allow for its two bytes.
        return buffered.size() > limits_.requestLine + 2 ? Verdict::LineTooLong : Verdict::NeedMore;
    }
    return buffered.size() - headerStart_ > limits_.headerBlock ? Verdict::HeaderTooLarge
                                                                : Verdict::NeedMore;
}

}  // namespace volandra::server
