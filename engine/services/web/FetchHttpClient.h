#pragma once
// The HTTP client of the browser's build, on the page's fetch (emscripten_fetch): the browser
// carries the transfer and its answer arrives between frames on the game's one thread. Only
// http and https addresses are asked for; a body longer than the limit fails the request. The
// page's origin rules apply: a score server on another origin must allow it (CORS).

#include <cstddef>
#include <memory>
#include <string>

#include "engine/services/HttpClient.h"

namespace engine {

class Settings;

struct FetchHttpOptions {
    /// Longest wait for the whole answer, seconds (fetch has no separate connect phase and no
    /// stall limit; the browser applies the page's origin rules to redirects).
    double timeoutSeconds = 15.0;
    /// Largest body accepted, bytes; a longer answer fails ("the answer is larger than …").
    std::size_t maxBodyBytes = 1 << 20;

    /// The defaults, with "http.request_timeout" (seconds) and "http.max_body_bytes" read from
    /// `settings` where they are set and valid.
    static FetchHttpOptions fromSettings(const Settings& settings);
};

class FetchHttpClient : public HttpClient {
  public:
    /// `trace`, when given, gets each request as an event of kind "http".
    explicit FetchHttpClient(FetchHttpOptions options = {}, Trace* trace = nullptr);

    HttpRequest get(const std::string& address) override;
    HttpRequest post(const std::string& address, const std::string& contentType,
                     std::string body) override;

  private:
    HttpRequest start(std::shared_ptr<HttpTransfer> transfer);

    FetchHttpOptions options_;
    Trace* trace_;
};

}  // namespace engine
