#pragma once
// An HTTP client for tests and headless runs that answers from a table instead of the network.
// Each request is written to the trace (kind "http") and kept in `requests()` (a POST's body and
// type in `sent()`). GETs and POSTs are answered from the same table, by address. An address with
// no entry in the table fails with "404 Not Found". With `holdAnswers`, requests stay
// outstanding until release() answers them, so that a test can leave a scene mid-request.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/HttpClient.h"

namespace engine {

class RecordingHttpClient : public HttpClient {
  public:
    explicit RecordingHttpClient(Trace* trace = nullptr) : trace_(trace) {}

    using Headers = std::vector<std::pair<std::string, std::string>>;

    HttpRequest get(const std::string& address) override;
    HttpRequest post(const std::string& address, const std::string& contentType,
                     std::string body) override;

    /// Answers `address` with status 200 and `body`.
    void answer(const std::string& address, std::string body, Headers headers = {});
    /// Answers `address` with `status` and `body`; a status of 400 or above fails the request
    /// (and keeps `body`, as an error answer's own text).
    void answerStatus(const std::string& address, int status, std::string body = "",
                      Headers headers = {});
    /// Header fields every answer carries after its own (a server that marks all its answers);
    /// names are kept in lower case.
    void answerEveryTimeWith(std::string name, std::string value);
    /// Fails `address` as a transfer that could not complete, with `error` as its text.
    void fail(const std::string& address, std::string error);

    /// Keep answers back until release().
    bool holdAnswers = false;
    /// Answers every held request that is still wanted, in the order they were made.
    void release();

    /// Every address requested, in order, GETs and POSTs alike.
    const std::vector<std::string>& requests() const { return requests_; }
    /// Every request made, in order, with what it asked for (verb, and a POST's type and body).
    struct Sent {
        std::string address;
        HttpMethod method;
    };
    const std::vector<Sent>& sent() const { return sent_; }
    /// Held requests not yet answered whose handle has not been dropped.
    std::size_t outstanding() const;
    /// Held requests whose handle was dropped before its answer.
    std::size_t cancelledCount() const;

  private:
    HttpRequest start(std::shared_ptr<HttpTransfer> transfer);
    HttpResponse responseFor(const std::string& address) const;

    Trace* trace_;
    std::map<std::string, HttpResponse> table_;
    Headers everyAnswer_;
    std::vector<std::string> requests_;
    std::vector<Sent> sent_;
    std::vector<std::shared_ptr<HttpTransfer>> held_;
};

}  // namespace engine
