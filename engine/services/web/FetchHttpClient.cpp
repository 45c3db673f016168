#include "engine/services/web/FetchHttpClient.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>

#include "engine/core/Trace.h"
#include "engine/services/Settings.h"

namespace engine {

namespace {

bool startsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != prefix[i])
            return false;
    }
    return true;
}

/// What a fetch in flight holds: the transfer it fills (a cancelled one is dropped when the
/// answer comes) and the limit on the body.
struct FetchJob {
    std::shared_ptr<HttpTransfer> transfer;
    std::size_t maxBodyBytes;
};

HttpResponse outcome(const emscripten_fetch_t& fetch, std::size_t maxBodyBytes) {
    HttpResponse response;
    response.status = fetch.status;
    if (fetch.status == 0) {
        // No answer reached the page: the network, the origin rules or the timeout.
        response.error = "the request failed (no answer; network, timeout or cross-origin)";
        return response;
    }
    if (fetch.status >= 400) {
        const std::string reason = httpReasonPhrase(fetch.status);
        response.error = std::to_string(fetch.status) + (reason.empty() ? "" : " " + reason);
        // An error answer's own text may say why (a refused name, say).
        if (static_cast<std::size_t>(fetch.numBytes) <= maxBodyBytes)
            response.body.assign(fetch.data, static_cast<std::size_t>(fetch.numBytes));
        return response;
    }
    if (static_cast<std::size_t>(fetch.numBytes) > maxBodyBytes) {
        response.error = "the answer is larger than " + std::to_string(maxBodyBytes) + " bytes";
        return response;
    }
    response.ok = true;
    response.body.assign(fetch.data, static_cast<std::size_t>(fetch.numBytes));
    return response;
}

void finished(emscripten_fetch_t* fetch) {
    std::unique_ptr<FetchJob> job(static_cast<FetchJob*>(fetch->userData));
    if (!job->transfer->cancelled.load(std::memory_order_acquire))
        job->transfer->finish(outcome(*fetch, job->maxBodyBytes));
    emscripten_fetch_close(fetch);
}

}  // namespace

FetchHttpOptions FetchHttpOptions::fromSettings(const Settings& settings) {
    FetchHttpOptions options;
    const std::string deadline = settings.get("http.request_timeout");
    if (!deadline.empty()) {
        try {
            std::size_t used = 0;
            const double seconds = std::stod(deadline, &used);
            if (used == deadline.size() && seconds > 0.0 && seconds <= 600.0)
                options.timeoutSeconds = seconds;
        } catch (const std::exception&) {
        }
    }
    const std::string limit = settings.get("http.max_body_bytes");
    if (!limit.empty()) {
        try {
            std::size_t used = 0;
            const long long bytes = std::stoll(limit, &used);
            if (used == limit.size() && bytes > 0)
                options.maxBodyBytes = static_cast<std::size_t>(bytes);
        } catch (const std::exception&) {
        }
    }
    return options;
}

FetchHttpClient::FetchHttpClient(FetchHttpOptions options, Trace* trace)
    : options_(options), trace_(trace) {}

HttpRequest FetchHttpClient::get(const std::string& address) {
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->address = address;
    if (trace_)
        trace_->record("http", {{"event", "get"}, {"url", address}});
    if (!startsWithNoCase(address, "http://") && !startsWithNoCase(address, "https://")) {
        transfer->finish({false, 0, {}, "not an http or https address: " + address});
        return HttpRequest(std::move(transfer), trace_);
    }
    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, "GET");
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.timeoutMSecs = static_cast<unsigned>(options_.timeoutSeconds * 1000.0);
    attributes.onsuccess = finished;
    attributes.onerror = finished;
    attributes.userData = new FetchJob{transfer, options_.maxBodyBytes};
    if (!emscripten_fetch(&attributes, address.c_str())) {
        delete static_cast<FetchJob*>(attributes.userData);
        transfer->finish({false, 0, {}, "the request could not be started"});
    }
    return HttpRequest(std::move(transfer), trace_);
}

}  // namespace engine
