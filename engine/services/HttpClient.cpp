/*
 * Carries an HTTP request's outcome from the backend to the routine awaiting it, through one
 * shared HttpTransfer. A backend calls finish(), which stores the response and then raises done;
 * the wait set up by await_suspend() polls that flag, and await_resume() hands the routine a copy
 * of the response. Cancelling or destroying the handle before then flags the transfer as cancelled
 * and lets go of it. Requests, answers and cancellations go to the trace when there is one.
 */
#include "engine/services/HttpClient.h"

#include <cctype>

#include "engine/core/Trace.h"

namespace engine {

// Leaves ok at its default of false and the body and headers empty; a status of 0 means no answer
// came.
HttpResponse HttpResponse::failure(std::string error, int status) {
    HttpResponse response;
    response.status = status;
    response.error = std::move(error);
    return response;
}

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    const auto sameName = [name](const std::string& field) {
        if (field.size() != name.size())
            return false;
        // Both sides are lowered, so "Content-Type" finds "content-type". The cast matters because
        // std::tolower is undefined for negative values, which a plain char above 127 can be.
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(field[i])) !=
                std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        }
        return true;
    };
    for (const auto& [field, value] : headers) {
        if (sameName(field))
            return value;
    }
    return std::nullopt;
}

void traceRequest(Trace* trace, const HttpTransfer& transfer) {
    if (!trace)
        return;
    if (transfer.method.verb == HttpMethod::Verb::Get) {
        trace->record("http", {{"event", "get"}, {"url", transfer.address}});
        return;
    }
    trace->record("http", {{"event", "post"},
                           {"url", transfer.address},
                           {"content_type", transfer.method.contentType},
                           {"bytes", transfer.method.body.size()}});
}

// The exchange on claimed_ lets one caller through; later ones return without touching response,
// which the handle may already be reading. The release store comes last and pairs with the acquire
// loads of done, so whoever sees true also sees the whole response.
void HttpTransfer::finish(HttpResponse outcome) {
    bool expected = false;
    if (!claimed_.compare_exchange_strong(expected, true))
        return;
    response = std::move(outcome);
    done.store(true, std::memory_order_release);
}

// Moving the pointer leaves the source empty, so its destructor's cancel() returns at once and the
// transfer carries on under the new handle.
HttpRequest::HttpRequest(HttpRequest&& other) noexcept
    : transfer_(std::move(other.transfer_)), trace_(other.trace_), delivered_(other.delivered_) {}

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
    // Without this check, assigning a handle to itself would cancel its own transfer.
    if (this != &other) {
        cancel();
        transfer_ = std::move(other.transfer_);
        trace_ = other.trace_;
        delivered_ = other.delivered_;
    }
    return *this;
}

const std::string& HttpRequest::address() const {
    // Static because the function returns a reference, which must stay valid for an empty handle
    // too.
    static const std::string kNone;
    return transfer_ ? transfer_->address : kNone;
}

void HttpRequest::cancel() {
    if (!transfer_)
        return;
    if (!delivered_ && !done()) {
        transfer_->cancelled.store(true, std::memory_order_release);
        if (trace_)
            trace_->record("http", {{"event", "cancelled"}, {"url", transfer_->address}});
    }
    // Drops only this handle's share, so a backend still holding the transfer can finish into it.
    // A second cancel() finds no transfer and does nothing.
    transfer_.reset();
}

void HttpRequest::await_suspend(Routine::Handle handle) const {
    // The wait holds the transfer's state, not the handle: the routine's frame owns the handle
    // and may be freed (cancelled) while the wait is still registered.
    std::shared_ptr<HttpTransfer> transfer = transfer_;
    // An empty handle counts as ready, so its routine wakes and gets the "no request" failure
    // instead of waiting forever.
    suspendRoutine(handle, RoutineWait{RoutineWait::Kind::Until, 0.0, [transfer] {
                                           return !transfer ||
                                                  transfer->done.load(std::memory_order_acquire);
                                       }});
}

HttpResponse HttpRequest::await_resume() {
    if (!transfer_)
        return HttpResponse::failure("no request");
    delivered_ = true;
    const HttpResponse& answer = transfer_->response;
    if (trace_) {
        nlohmann::json event = {{"event", "answer"},
                                {"url", transfer_->address},
                                {"ok", answer.ok},
                                {"status", answer.status},
                                {"bytes", answer.body.size()}};
        if (!answer.ok)
            event["error"] = answer.error;
        trace_->record("http", std::move(event));
    }
    return answer;
}

const char* httpReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 413:
            return "Content Too Large";
        case 414:
            return "URI Too Long";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        // An empty string, never null, so callers can append the result unchecked; 418, for
        // example, ends here.
        default:
            return "";
    }
}

}  // namespace engine
