/*
 * Runs GET and POST requests on the browser's fetch and turns each answer into an HttpResponse.
 * get() and post() fill a transfer and pass it to start(), which checks the address and hands the
 * fetch a job on the heap. When the fetch ends, finished() takes the job back, has outcome() build
 * the response, gives it to the transfer and closes the fetch. The job holds its own share of the
 * transfer, so the transfer lives until the fetch has ended even if the returned HttpRequest is
 * dropped.
 */
#include "engine/services/web/FetchHttpClient.h"

#include <emscripten/fetch.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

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
/// answer comes), and with it a POST's body; the limit on the answer's body; a POST's header
/// list, kept as long as the fetch may read it.
struct FetchJob {
    std::shared_ptr<HttpTransfer> transfer;
    std::size_t maxBodyBytes;
    std::string contentType;
    // Name, value and the null that ends the list. The value points into contentType above, so
    // that string must not change once the list is filled.
    const char* requestHeaders[3] = {nullptr, nullptr, nullptr};
};

/// The answer's fields from the page's text of them ("name: value\r\n" lines): only those the
/// server lets the page see, under the origin rules.
std::vector<std::pair<std::string, std::string>> headersOf(emscripten_fetch_t& fetch) {
    std::vector<std::pair<std::string, std::string>> headers;
    const std::size_t length = emscripten_fetch_get_response_headers_length(&fetch);
    if (length == 0)
        return headers;
    // One byte more than the text, for the terminator the call writes; the resize below drops it
    // again.
    std::string text(length + 1, '\0');
    emscripten_fetch_get_response_headers(&fetch, text.data(), text.size());
    text.resize(std::strlen(text.c_str()));
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            continue;
        // "Content-Type: text/plain" becomes {"content-type", "text/plain"}: names are lowered so
        // that the server's spelling does not matter to a lookup, and a name on two lines gives
        // two entries.
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::size_t value = colon + 1;
        while (value < line.size() && (line[value] == ' ' || line[value] == '\t'))
            ++value;
        headers.emplace_back(std::move(name), line.substr(value));
    }
    return headers;
}

HttpResponse outcome(emscripten_fetch_t& fetch, std::size_t maxBodyBytes) {
    HttpResponse response;
    response.status = fetch.status;
    response.headers = headersOf(fetch);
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
    // The whole body is in memory by now; the limit decides whether it is passed on. A body of
    // exactly maxBodyBytes is accepted.
    if (static_cast<std::size_t>(fetch.numBytes) > maxBodyBytes) {
        response.error = "the answer is larger than " + std::to_string(maxBodyBytes) + " bytes";
        return response;
    }
    response.ok = true;
    response.body.assign(fetch.data, static_cast<std::size_t>(fetch.numBytes));
    return response;
}

// Serves as both the success and the error callback. The job released in start() is owned here
// again and freed on return, also when the transfer was cancelled.
void finished(emscripten_fetch_t* fetch) {
    std::unique_ptr<FetchJob> job(static_cast<FetchJob*>(fetch->userData));
    if (!job->transfer->cancelled.load(std::memory_order_acquire))
        job->transfer->finish(outcome(*fetch, job->maxBodyBytes));
    // Closing frees the fetch and its data, so it comes after outcome() has copied the headers and
    // the body.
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
            // The whole string must be a number: "15s" stops after 2 of 3 characters and leaves
            // the default, as do NaN, 0 and anything above 600.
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
    return start(std::move(transfer));
}

HttpRequest FetchHttpClient::post(const std::string& address, const std::string& contentType,
                                  std::string body) {
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->address = address;
    transfer->method = {HttpMethod::Verb::Post, contentType, std::move(body)};
    return start(std::move(transfer));
}

HttpRequest FetchHttpClient::start(std::shared_ptr<HttpTransfer> transfer) {
    traceRequest(trace_, *transfer);
    const std::string& address = transfer->address;
    // A refused address still returns a request, already finished with the failure, and no job or
    // fetch is made for it.
    if (!startsWithNoCase(address, "http://") && !startsWithNoCase(address, "https://")) {
        transfer->finish(HttpResponse::failure("not an http or https address: " + address));
        return HttpRequest(std::move(transfer), trace_);
    }
    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    auto job = std::make_unique<FetchJob>();
    // Copied, not moved: `address` and `method` refer into the transfer, and the failure path and
    // the return below still use it.
    job->transfer = transfer;
    job->maxBodyBytes = options_.maxBodyBytes;
    const HttpMethod& method = transfer->method;
    if (method.verb == HttpMethod::Verb::Post) {
        std::strcpy(attributes.requestMethod, "POST");
        job->contentType = method.contentType;
        job->requestHeaders[0] = "Content-Type";
        job->requestHeaders[1] = job->contentType.c_str();
        attributes.requestHeaders = job->requestHeaders;
        // The body stays in the transfer, which the job holds until the fetch ends.
        attributes.requestData = method.body.data();
        attributes.requestDataSize = method.body.size();
    } else {
        std::strcpy(attributes.requestMethod, "GET");
    }
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attributes.timeoutMSecs = static_cast<unsigned>(options_.timeoutSeconds * 1000.0);
    attributes.onsuccess = finished;
    attributes.onerror = finished;
    attributes.userData = job.release();
    // A null result means that no callback will come to take the job back, so it is freed here and
    // the transfer is finished with a failure.
    if (!emscripten_fetch(&attributes, address.c_str())) {
        delete static_cast<FetchJob*>(attributes.userData);
        transfer->finish(HttpResponse::failure("the request could not be started"));
    }
    return HttpRequest(std::move(transfer), trace_);
}

}  // namespace engine
