#pragma once
// The HTTP client on libcurl: one worker thread drives every transfer through a multi handle, so
// that starting a request never waits on the network. HTTPS verifies the peer against the
// system's certificate store. Redirects are followed a few times, and only to the same scheme,
// host and port as the address asked for: a redirect elsewhere fails the request. Every request
// ends: a connection that does not open, an answer that stops coming (the stall limit) and an
// answer that does not finish (the whole-request deadline) each fail it with its own reason.
// A cancelled transfer is dropped by the worker within a poll interval.

#include <cstddef>
#include <memory>
#include <string>

#include "engine/services/HttpClient.h"

namespace engine {

class Settings;

struct CurlHttpOptions {
    /// Longest wait for a connection to open, seconds.
    double connectTimeoutSeconds = 10.0;
    /// Longest time for the whole request, from its start to the last byte of the answer,
    /// seconds ("no complete answer within …").
    double requestTimeoutSeconds = 15.0;
    /// Longest silence once the request is sent: nothing of the answer (no header line, no
    /// piece of the body) for this long fails it ("the server sent nothing for …"), seconds.
    double stallTimeoutSeconds = 5.0;
    /// Largest body accepted, bytes; a longer answer fails ("the answer is larger than …").
    std::size_t maxBodyBytes = 1 << 20;
    /// Redirects followed before the request fails.
    int maxRedirects = 3;
    /// Certificate bundle to trust instead of the system's store (a test's own authority).
    std::string caFile;

    /// The defaults, with "http.connect_timeout", "http.request_timeout", "http.stall_timeout"
    /// (seconds), "http.max_body_bytes" and "http.ca_file" read from `settings` where they are
    /// set and valid.
    static CurlHttpOptions fromSettings(const Settings& settings);
};

class CurlHttpClient : public HttpClient {
  public:
    /// `trace`, when given, gets each request as an event of kind "http".
    explicit CurlHttpClient(CurlHttpOptions options = {}, Trace* trace = nullptr);
    /// Stops the worker; transfers still under way are dropped.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    HttpRequest get(const std::string& address) override;
    HttpRequest post(const std::string& address, const std::string& contentType,
                     std::string body) override;

    /// Transfers handed to the worker and not yet finished or dropped (tests, benchmarks).
    std::size_t transfersInFlight() const;

  private:
    HttpRequest start(std::shared_ptr<HttpTransfer> transfer);

    struct Worker;
    std::unique_ptr<Worker> worker_;
    Trace* trace_;
};

}  // namespace engine
