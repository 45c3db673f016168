/*
 * Fetches http and https addresses on one background thread and hands each result back through a
 * shared transfer object. get() finishes the transfer itself when the address has another scheme,
 * and otherwise queues it and wakes the worker. The worker loop moves queued transfers into its
 * own list, lets libcurl drive them, and turns each completion into a response. The mutex guards
 * just the queue and the stop flag. Cancellation is an atomic flag in the transfer, read both by
 * the loop and by libcurl's progress callback.
 */
#include "engine/services/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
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

/// One transfer on the worker's side: the easy handle and what its callbacks gather.
struct Active {
    std::shared_ptr<HttpTransfer> transfer;
    CURL* easy = nullptr;
    std::string body;
    std::string reason;  ///< reason phrase of the last status line
    bool tooLarge = false;
    // Copied from the options, since onBody() gets nothing but this object.
    std::size_t maxBody = 0;
    char errorText[CURL_ERROR_SIZE] = {};
};

// Gathers the body piece by piece. The limit itself is still accepted: with a limit of 100 and 90
// bytes held, a piece of 10 fits and one of 11 ends the transfer. tooLarge lets outcome() tell
// this from other write errors.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* active = static_cast<Active*>(user);
    const std::size_t bytes = size * count;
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
    // "HTTP/1.1 404 Not Found\r\n": each answer of a redirect chain starts with one; the last
    // one wins. HTTP/2 has no reason phrase, and the standard one stands in.
    if (startsWithNoCase(line, "http/")) {
        // Forgets the phrase of an earlier redirect, which must not be reported for the final
        // answer.
        active->reason.clear();
        const std::size_t code = line.find(' ');
        // In "HTTP/1.1 404 Not Found" the spaces found are at 8 and 12, and the phrase starts at
        // 13. With no second space the reason stays empty.
        const std::size_t text = code == std::string_view::npos ? code : line.find(' ', code + 1);
        if (text != std::string_view::npos) {
            std::string_view reason = line.substr(text + 1);
            while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n'))
                reason.remove_suffix(1);
            active->reason = std::string(reason);
        }
    }
    // Returning any other count would make libcurl abort the transfer.
    return size * count;
}

// A non-zero result makes libcurl abort the transfer, so a cancelled one stops even in the middle
// of a download.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* active = static_cast<Active*>(user);
    return active->transfer->cancelled.load(std::memory_order_acquire) ? 1 : 0;
}

}  // namespace

CurlHttpOptions CurlHttpOptions::fromSettings(const Settings& settings) {
    CurlHttpOptions options;
    try {
        if (auto value = settings.find("http.connect_timeout"); value && !value->empty()) {
            const double seconds = std::stod(*value);
            // A number out of range is ignored like an unset one: 0 or 601 leaves the default of
            // 10 seconds.
            if (seconds > 0.0 && seconds <= 600.0)
                options.connectTimeoutSeconds = seconds;
        }
        if (auto value = settings.find("http.max_body_bytes"); value && !value->empty()) {
            const long long bytes = std::stoll(*value);
            if (bytes > 0 && bytes <= (1LL << 30))
                options.maxBodyBytes = static_cast<std::size_t>(bytes);
        }
    } catch (const std::exception&) {
        // A value that is not a number keeps the default.
    }
    // Read outside the try block, so that a malformed number above does not lose the certificate
    // file.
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
            active.transfer->finish({false, 0, {}, "the transfer could not be set up"});
            return false;
        }
        CURL* easy = active.easy;
        active.maxBody = options.maxBodyBytes;
        // libcurl copies string options, so the text need not outlive this call.
        curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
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
        // Keeps libcurl from using signals for its timeouts, which does not suit a program with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // From here on the handle holds raw pointers into `active`, which must therefore stay at
        // its address until the handle is cleaned up.
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, active.errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &active);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &active);
        // libcurl calls the progress callback only when this option is off.
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &active);
        // Lets run() get from a completion message back to its Active.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &active);
        return true;
    }

    // Builds the response of a completed transfer. It reads the easy handle, so it must run before
    // drop(), and it moves the body out, so it can run only once for a transfer. The status stays
    // 0 when no answer arrived.
    HttpResponse outcome(Active& active, CURLcode code) const {
        long status = 0;
        curl_easy_getinfo(active.easy, CURLINFO_RESPONSE_CODE, &status);
        HttpResponse response;
        response.status = static_cast<int>(status);
        if (code != CURLE_OK) {
            if (active.tooLarge) {
                response.error =
                    "the answer is larger than " + std::to_string(options.maxBodyBytes) + " bytes";
            } else {
                // libcurl does not fill the error buffer for every failure; the general text of
                // the code stands in.
                response.error = active.errorText[0] ? active.errorText : curl_easy_strerror(code);
            }
            return response;
        }
        // To libcurl a 404 is a successful transfer, so the status is checked here. The error
        // reads "404 Not Found", or just the number when no phrase is known, and the body is not
        // passed on.
        if (status >= 400) {
            const std::string reason =
                active.reason.empty() ? httpReasonPhrase(response.status) : active.reason;
            response.error = std::to_string(status) + (reason.empty() ? "" : " " + reason);
            return response;
        }
        response.ok = true;
        response.body = std::move(active.body);
        return response;
    }

    void run() {
        std::vector<std::unique_ptr<Active>> active;
        // Takes transfer `i` out in the order libcurl needs: off the multi handle, then cleaned
        // up, and only then is the Active that its callbacks write to freed.
        const auto drop = [&](std::size_t i) {
            curl_multi_remove_handle(multi, active[i]->easy);
            curl_easy_cleanup(active[i]->easy);
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
            inFlight.fetch_sub(1);
        };
        while (true) {
            std::vector<std::shared_ptr<HttpTransfer>> fresh;
            {
                std::unique_lock lock(mutex);
                // Sleeps only when nothing is under way; running transfers need the loop to go on.
                if (active.empty())
                    wake.wait(lock, [this] { return stopping || !queued.empty(); });
                if (stopping)
                    break;
                // Takes the whole queue in one step, so that the handles are set up without
                // holding the lock that submit() needs.
                fresh.swap(queued);
            }
            for (auto& transfer : fresh) {
                // On the heap, so that its address survives growth and erasure in the list.
                auto entry = std::make_unique<Active>();
                entry->transfer = std::move(transfer);
                // A transfer cancelled in the queue never gets a handle, and a failed setUp() has
                // already finished its own. Neither reaches drop(), so the count is lowered here.
                if (entry->transfer->cancelled.load() || !setUp(*entry)) {
                    inFlight.fetch_sub(1);
                    continue;
                }
                curl_multi_add_handle(multi, entry->easy);
                active.push_back(std::move(entry));
            }
            // Backwards, because drop() erases entry `i` and shifts only those after it.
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
                // Copied now, because the message is no longer valid once drop() removes the
                // handle.
                const CURLcode code = message->data.result;
                for (std::size_t i = 0; i < active.size(); ++i) {
                    if (active[i].get() != done)
                        continue;
                    // A cancelled transfer is dropped without an answer.
                    if (!done->transfer->cancelled.load())
                        done->transfer->finish(outcome(*done, code));
                    drop(i);
                    break;
                }
            }
            // Returns early on network activity or a wake-up from submit(); the timeout bounds how
            // long a cancellation or a stop goes unseen.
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
    // Recorded before the address is checked, so refused requests show in the trace too.
    if (trace_)
        trace_->record("http", {{"event", "get"}, {"url", address}});
    // An address that cannot be fetched fails here, without the worker, so that the answer
    // comes on the next frame every time (a run without a score server stays repeatable).
    if (!startsWithNoCase(address, "http://") && !startsWithNoCase(address, "https://"))
        transfer->finish({false, 0, {}, "not an http or https address: " + address});
    else
        worker_->submit(transfer);
    return HttpRequest(std::move(transfer), trace_);
}

std::size_t CurlHttpClient::transfersInFlight() const {
    return worker_->inFlight.load();
}

}  // namespace engine
