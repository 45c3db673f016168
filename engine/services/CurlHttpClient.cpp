#include "engine/services/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/Trace.h"
#include "engine/services/Settings.h"

namespace engine {

namespace {

// How often the worker looks at cancellations while transfers run, milliseconds.
constexpr int kPollMilliseconds = 20;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

/// Printable ASCII and tabs only: a value that cannot end its header line early.
bool isHeaderValue(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte < 0x7f);
    });
}

using Clock = std::chrono::steady_clock;

/// Why the worker ended a transfer itself, when it did.
enum class Ended { No, Deadline, Stall, ForeignRedirect };

/// The scheme, host and port of an address, lower case, the port filled in from the scheme.
struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin&) const = default;
    std::string text() const { return scheme + "://" + host + ":" + port; }
};

/// The origin of `address`, resolved against `base` when it is relative (a redirect's
/// Location); nothing when it cannot be read.
std::optional<Origin> originOf(const std::string& address, const std::string& base = {}) {
    CURLU* url = curl_url();
    if (!url)
        return std::nullopt;
    std::optional<Origin> origin;
    const bool parsed =
        (base.empty() || curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK) &&
        curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (parsed && curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
        const auto lower = [](std::string text) {
            for (char& c : text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        };
        origin = Origin{lower(scheme), lower(host), port};
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(url);
    return origin;
}

/// Seconds as the error texts say them: "15 s", "0.3 s".
std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

/// One transfer on the worker's side: the easy handle and what its callbacks gather.
struct Active {
    std::shared_ptr<HttpTransfer> transfer;
    CURL* easy = nullptr;
    std::string body;
    std::string reason;  ///< reason phrase of the last status line
    int status = 0;      ///< status of the last status line
    /// The fields of the answer that began with the last status line.
    std::vector<std::pair<std::string, std::string>> headers;
    /// A POST's own header lines; freed with the easy handle.
    curl_slist* requestHeaders = nullptr;
    bool tooLarge = false;
    std::size_t maxBody = 0;
    char errorText[CURL_ERROR_SIZE] = {};
    /// Where the request went first; a redirect must stay there.
    std::optional<Origin> origin;
    std::string refusedOrigin;  ///< the origin a refused redirect pointed at
    Clock::time_point started;
    /// The last sign of life: the request's sending, then each byte of the answer.
    Clock::time_point lastByte;
    bool sent = false;
    Clock::duration deadline{}, stallLimit{};
    Ended ended = Ended::No;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* active = static_cast<Active*>(user);
    const std::size_t bytes = size * count;
    active->lastByte = Clock::now();
    if (active->body.size() + bytes > active->maxBody) {
        active->tooLarge = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    active->body.append(data, bytes);
    return bytes;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* active = static_cast<Active*>(user);
    const std::string_view line(data, size * count);
    active->lastByte = Clock::now();
    // "HTTP/1.1 404 Not Found\r\n": each answer of a redirect chain starts with one; the last
    // one wins. HTTP/2 has no reason phrase, and the standard one stands in.
    if (startsWithNoCase(line, "http/")) {
        active->reason.clear();
        active->status = 0;
        active->headers.clear();
        const std::size_t code = line.find(' ');
        const std::size_t text = code == std::string_view::npos ? code : line.find(' ', code + 1);
        if (code != std::string_view::npos) {
            const std::string_view digits = line.substr(code + 1, 3);
            if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char c) {
                    return std::isdigit(static_cast<unsigned char>(c));
                }))
                active->status = std::stoi(std::string(digits));
        }
        if (text != std::string_view::npos) {
            std::string_view reason = line.substr(text + 1);
            while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n'))
                reason.remove_suffix(1);
            active->reason = std::string(reason);
        }
    } else if (const std::size_t colon = line.find(':');
               colon != std::string_view::npos && colon > 0) {
        std::string name(line.substr(0, colon));
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' ||
                                  value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        active->headers.emplace_back(std::move(name), std::string(value));
    }
    if (active->status >= 300 && active->status < 400 && startsWithNoCase(line, "location:")) {
        // A redirect is followed only where the request went: another scheme, host or port
        // (an address that cannot be read included) ends the transfer here.
        std::string_view target = line.substr(9);
        while (!target.empty() && (target.front() == ' ' || target.front() == '\t'))
            target.remove_prefix(1);
        while (!target.empty() && (target.back() == '\r' || target.back() == '\n' ||
                                   target.back() == ' ' || target.back() == '\t'))
            target.remove_suffix(1);
        const auto to = originOf(std::string(target), active->transfer->address);
        if (!to || !active->origin || !(*to == *active->origin)) {
            active->ended = Ended::ForeignRedirect;
            active->refusedOrigin = to ? to->text() : "an address that cannot be read";
            return 0;  // ends the transfer with CURLE_WRITE_ERROR
        }
    }
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* active = static_cast<Active*>(user);
    if (active->transfer->cancelled.load(std::memory_order_acquire))
        return 1;
    const Clock::time_point now = Clock::now();
    if (now - active->started >= active->deadline) {
        active->ended = Ended::Deadline;
        return 1;
    }
    if (!active->sent) {
        // The silence is counted from the moment the request has gone out: a slow connection
        // has the connect timeout of its own.
        curl_off_t untilSent = 0;
        curl_easy_getinfo(active->easy, CURLINFO_PRETRANSFER_TIME_T, &untilSent);
        if (untilSent > 0) {
            active->sent = true;
            active->lastByte = now;
        }
    } else if (now - active->lastByte >= active->stallLimit) {
        active->ended = Ended::Stall;
        return 1;
    }
    return 0;
}

/// `value` (seconds) from `settings`, when it is set, a number, and in (0, 600].
void readSeconds(const Settings& settings, const char* key, double& value) {
    auto text = settings.find(key);
    if (!text || text->empty())
        return;
    try {
        std::size_t used = 0;
        const double seconds = std::stod(*text, &used);
        if (used == text->size() && std::isfinite(seconds) && seconds > 0.0 && seconds <= 600.0)
            value = seconds;
    } catch (const std::exception&) {
        // A value that is not a number keeps the default.
    }
}

}  // namespace

CurlHttpOptions CurlHttpOptions::fromSettings(const Settings& settings) {
    CurlHttpOptions options;
    readSeconds(settings, "http.connect_timeout", options.connectTimeoutSeconds);
    readSeconds(settings, "http.request_timeout", options.requestTimeoutSeconds);
    readSeconds(settings, "http.stall_timeout", options.stallTimeoutSeconds);
    try {
        if (auto value = settings.find("http.max_body_bytes"); value && !value->empty()) {
            const long long bytes = std::stoll(*value);
            if (bytes > 0 && bytes <= (1LL << 30))
                options.maxBodyBytes = static_cast<std::size_t>(bytes);
        }
    } catch (const std::exception&) {
        // A value that is not a number keeps the default.
    }
    options.caFile = settings.get("http.ca_file");
    return options;
}

struct CurlHttpClient::Worker {
    CurlHttpOptions options;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::shared_ptr<HttpTransfer>> queued;  // guarded by mutex
    bool stopping = false;                              // guarded by mutex
    // Raised by submit() and lowered by the worker when a transfer leaves it; atomic, so that
    // transfersInFlight() needs no lock.
    std::atomic<std::size_t> inFlight{0};
    CURLM* multi = nullptr;  // used by the worker thread only, but for curl_multi_wakeup
    std::thread thread;

    explicit Worker(CurlHttpOptions opts) : options(std::move(opts)) {
        // libcurl's global set-up is shared by the whole process, so it runs once however many
        // clients are made.
        static std::once_flag globalInit;
        std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
        // Started last, because run() uses the multi handle at once.
        thread = std::thread([this] { run(); });
    }
    ~Worker() {
        {
            // Set under the lock, so that the worker cannot check the flag, miss the change and
            // then sleep through the notification.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        // run() removes its easy handles from the multi handle before it returns, so the join must
        // come before the clean-up.
        thread.join();
        curl_multi_cleanup(multi);
    }

    void submit(std::shared_ptr<HttpTransfer> transfer) {
        // Counted before the worker can see the transfer; otherwise its decrement could come first
        // and wrap the unsigned counter.
        inFlight.fetch_add(1);
        {
            std::lock_guard lock(mutex);
            queued.push_back(std::move(transfer));
        }
        // Reaches a worker that sleeps on the condition variable because it has no transfers; the
        // call below reaches one inside curl_multi_poll().
        wake.notify_one();
        curl_multi_wakeup(multi);  // a worker polling its transfers takes the new one at once
    }

    /// Makes the easy handle of `active`; false (with the transfer finished) when it cannot.
    bool setUp(Active& active) const {
        const std::string& address = active.transfer->address;
        const bool secure = startsWithNoCase(address, "https://");
        active.easy = curl_easy_init();
        if (!active.easy) {
            active.transfer->finish(HttpResponse::failure("the transfer could not be set up"));
            return false;
        }
        CURL* easy = active.easy;
        active.maxBody = options.maxBodyBytes;
        active.origin = originOf(address);
        active.started = active.lastByte = Clock::now();
        const auto seconds = [](double value) {
            return std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(value));
        };
        active.deadline = seconds(options.requestTimeoutSeconds);
        active.stallLimit = seconds(options.stallTimeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
        const HttpMethod& method = active.transfer->method;
        if (method.verb == HttpMethod::Verb::Post) {
            // The body stays in the transfer, which the worker holds until the handle goes.
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, method.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(method.body.size()));
            const std::string type = "Content-Type: " + method.contentType;
            active.requestHeaders = curl_slist_append(nullptr, type.c_str());
            // No "Expect: 100-continue": the body goes at once, as a browser sends it.
            active.requestHeaders = curl_slist_append(active.requestHeaders, "Expect:");
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, active.requestHeaders);
            // A redirect (to the same server only, below) keeps the POST and its body.
            curl_easy_setopt(easy, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
        // Once secure, always secure: a redirect may not step down to plain http.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options.caFile.empty())
            curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(options.connectTimeoutSeconds * 1000.0));
        // curl's own deadline stands behind the progress check's, which gives the reason.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(options.requestTimeoutSeconds * 1000.0) + 1000L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active.errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &active);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &active);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &active);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &active);
        return true;
    }

    HttpResponse outcome(Active& active, CURLcode code) const {
        long status = 0;
        curl_easy_getinfo(active.easy, CURLINFO_RESPONSE_CODE, &status);
        HttpResponse response;
        response.status = static_cast<int>(status);
        if (code != CURLE_OK) {
            if (active.ended == Ended::Deadline ||
                (code == CURLE_OPERATION_TIMEDOUT &&
                 Clock::now() - active.started >= active.deadline)) {
                response.error =
                    "no complete answer within " + secondsText(options.requestTimeoutSeconds);
            } else if (active.ended == Ended::Stall) {
                response.error =
                    "the server sent nothing for " + secondsText(options.stallTimeoutSeconds);
            } else if (active.ended == Ended::ForeignRedirect) {
                response.error =
                    "redirected to another server (" + active.refusedOrigin + "), not followed";
            } else if (active.tooLarge) {
                response.error =
                    "the answer is larger than " + std::to_string(options.maxBodyBytes) + " bytes";
            } else {
                response.error = active.errorText[0] ? active.errorText : curl_easy_strerror(code);
            }
            return response;
        }
        if (status >= 400) {
            const std::string reason =
                active.reason.empty() ? httpReasonPhrase(response.status) : active.reason;
            response.error = std::to_string(status) + (reason.empty() ? "" : " " + reason);
            // An error answer's own text may say why (a refused name, say).
            response.body = std::move(active.body);
            response.headers = std::move(active.headers);
            return response;
        }
        response.ok = true;
        response.body = std::move(active.body);
        response.headers = std::move(active.headers);
        return response;
    }

    void run() {
        std::vector<std::unique_ptr<Active>> active;
        const auto drop = [&](std::size_t i) {
            curl_multi_remove_handle(multi, active[i]->easy);
            curl_easy_cleanup(active[i]->easy);
            curl_slist_free_all(active[i]->requestHeaders);
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
            inFlight.fetch_sub(1);
        };
        while (true) {
            std::vector<std::shared_ptr<HttpTransfer>> fresh;
            {
                std::unique_lock lock(mutex);
                if (active.empty())
                    wake.wait(lock, [this] { return stopping || !queued.empty(); });
                if (stopping)
                    break;
                fresh.swap(queued);
            }
            for (auto& transfer : fresh) {
                auto entry = std::make_unique<Active>();
                entry->transfer = std::move(transfer);
                if (entry->transfer->cancelled.load() || !setUp(*entry)) {
                    inFlight.fetch_sub(1);
                    continue;
                }
                curl_multi_add_handle(multi, entry->easy);
                active.push_back(std::move(entry));
            }
            for (std::size_t i = active.size(); i-- > 0;) {
                if (active[i]->transfer->cancelled.load(std::memory_order_acquire))
                    drop(i);
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            while (CURLMsg* message = curl_multi_info_read(multi, &running)) {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Active* done = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
                const CURLcode code = message->data.result;
                for (std::size_t i = 0; i < active.size(); ++i) {
                    if (active[i].get() != done)
                        continue;
                    if (!done->transfer->cancelled.load())
                        done->transfer->finish(outcome(*done, code));
                    drop(i);
                    break;
                }
            }
            if (!active.empty())
                curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
        }
        for (std::size_t i = active.size(); i-- > 0;)
            drop(i);
    }
};

CurlHttpClient::CurlHttpClient(CurlHttpOptions options, Trace* trace)
    : worker_(std::make_unique<Worker>(std::move(options))), trace_(trace) {}

// Defined here because destroying the unique_ptr needs the complete Worker type.
CurlHttpClient::~CurlHttpClient() = default;

HttpRequest CurlHttpClient::get(const std::string& address) {
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->address = address;
    return start(std::move(transfer));
}

HttpRequest CurlHttpClient::post(const std::string& address, const std::string& contentType,
                                 std::string body) {
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->address = address;
    transfer->method = {HttpMethod::Verb::Post, contentType, std::move(body)};
    return start(std::move(transfer));
}

HttpRequest CurlHttpClient::start(std::shared_ptr<HttpTransfer> transfer) {
    traceRequest(trace_, *transfer);
    const std::string& address = transfer->address;
    // An address that cannot be fetched fails here, without the worker, so that the answer
    // comes on the next frame every time (a run without a score server stays repeatable).
    if (!startsWithNoCase(address, "http://") && !startsWithNoCase(address, "https://"))
        transfer->finish(HttpResponse::failure("not an http or https address: " + address));
    else if (!isHeaderValue(transfer->method.contentType))
        transfer->finish(HttpResponse::failure("a content type that is no header value"));
    else
        worker_->submit(transfer);
    return HttpRequest(std::move(transfer), trace_);
}

std::size_t CurlHttpClient::transfersInFlight() const {
    return worker_->inFlight.load();
}

}  // namespace engine
