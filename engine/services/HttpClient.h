#pragma once
// HTTP requests (a GET, or a POST with a body) that complete in the background and are awaited
// by a routine:
//
//   engine::HttpRequest request = services().http->get(address);
//   const engine::HttpResponse& answer = co_await request;
//
// A request belongs to whoever holds its HttpRequest, in practice the routine that made it:
// destroying the handle (the routine's frame going with its component or scene) cancels the
// transfer, and nothing is delivered afterwards. The worker that carries a transfer shares only
// the transfer's own state with the handle, never the routine or its component.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Routine.h"

namespace engine {

class Trace;

/// The outcome of a request. A request fails when it could not be completed or the server
/// answered with a status of 400 or above; `error` then says why ("404 Not Found", or the
/// transfer's own error text).
struct HttpResponse {
    bool ok = false;
    /// The HTTP status of the last answer; 0 when none came.
    int status = 0;
    /// The body, when ok; for an error answer (a status of 400 or above), that answer's body,
    /// which may say why.
    std::string body;
    /// Why the request failed; empty when ok.
    std::string error;
    /// The header fields of the last answer (of a redirect chain, the one whose status is
    /// `status`), names in lower case, values without the spaces around them, in the order they
    /// came. A browser shows a page only the fields the server lets it see (CORS).
    std::vector<std::pair<std::string, std::string>> headers;

    /// A request that failed with `error` and, when an answer came, its `status`.
    static HttpResponse failure(std::string error, int status = 0);
    /// The value of the first field called `name` (in any case), or nothing.
    std::optional<std::string> header(std::string_view name) const;
};

/// What a request asks for: a GET, or a POST with a body of `contentType`.
struct HttpMethod {
    enum class Verb { Get, Post };
    Verb verb = Verb::Get;
    std::string contentType;
    std::string body;
};

/// State shared by a request's handle and the backend carrying it. Backends fill `response` and
/// then set `done`; the handle reads `response` only once `done` is set.
struct HttpTransfer {
    std::string address;
    /// Set before the transfer is handed to a backend, never changed afterwards.
    HttpMethod method;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    HttpResponse response;

    /// Stores the outcome and marks the transfer done (once; the first outcome stays).
    void finish(HttpResponse outcome);

  private:
    std::atomic<bool> claimed_{false};
};

/// The handle of one request: awaitable once, cancelled when destroyed. Movable, not copyable.
class HttpRequest {
  public:
    HttpRequest() = default;
    /// `trace`, when given, gets the answer as an event of kind "http" when it is delivered,
    /// and a cancellation when the handle goes before its answer did.
    HttpRequest(std::shared_ptr<HttpTransfer> transfer, Trace* trace)
        : transfer_(std::move(transfer)), trace_(trace) {}
    HttpRequest(HttpRequest&& other) noexcept;
    HttpRequest& operator=(HttpRequest&& other) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest() { cancel(); }

    const std::string& address() const;
    bool done() const { return transfer_ && transfer_->done.load(std::memory_order_acquire); }
    /// The outcome. Reading it before done() is a bug: the backend may be writing it (and an
    /// empty handle has none).
    const HttpResponse& response() const {
        VOLANDRA_ASSERT(done(), "an HTTP response read before its request was done");
        return transfer_->response;
    }
    /// Stops the transfer if it has not completed; its outcome is never delivered.
    void cancel();

    /// The handle's text form in log lines: its type, never its address or answer.
    static constexpr const char* kTextForm = "engine::HttpRequest";

    /// Never ready at once: an answer reaches its routine on a later frame than the request,
    /// even one known at once (a recorded answer, an address refused outright), as it would
    /// over a network.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const;
    /// A copy: the handle may be a temporary that goes before the routine reads the answer.
    HttpResponse await_resume();

  private:
    std::shared_ptr<HttpTransfer> transfer_;
    Trace* trace_ = nullptr;
    bool delivered_ = false;
};

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    /// Starts a GET of `address` (no body, no added headers) and returns its handle at once.
    virtual HttpRequest get(const std::string& address) = 0;
    /// Starts a POST of `body` to `address`, with `contentType` as its only added header, and
    /// returns its handle at once. Ownership, cancellation and the answer are as for get().
    virtual HttpRequest post(const std::string& address, const std::string& contentType,
                             std::string body) = 0;
};

/// The trace's "http" event of a request being made: {"event": "get", "url": …} for a GET;
/// for a POST also the body's size and type (never the body).
void traceRequest(Trace* trace, const HttpTransfer& transfer);

/// The reason phrase of a standard HTTP status ("Not Found" for 404), or "" for an unknown one.
const char* httpReasonPhrase(int status);

}  // namespace engine
