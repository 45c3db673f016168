#pragma once
// The HTTP client on libcurl: one worker thread drives every transfer through a multi handle, so
// that starting a request never waits on the network. HTTPS verifies the peer against the
// system's certificate store; redirects are followed a few times, never from https to http.
// A cancelled transfer is dropped by the worker within a poll interval.

#include <cstddef>
#include <memory>
#include <string>

#include "engine/services/HttpClient.h"

namespace engine {

class Settings;

struct CurlHttpOptions {
    /// Longest wait for a connection to open, seconds. The request as a whole has no limit.
    double connectTimeoutSeconds = 10.0;
    /// Largest body accepted, bytes; a longer answer fails ("the answer is larger than …").
    std::size_t maxBodyBytes = 1 << 20;
    /// Redirects followed before the request fails.
    int maxRedirects = 3;
    /// Certificate bundle to trust instead of the system's store (a test's own authority).
    std::string caFile;

    /// The defaults, with "http.connect_timeout", "http.max_body_bytes" and "http.ca_file"
    /// read from `settings` where they are set and valid.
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

    /// Transfers handed to the worker and not yet finished or dropped (tests, benchmarks).
    std::size_t transfersInFlight() const;

  private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
    Trace* trace_;
};

}  // namespace engine
