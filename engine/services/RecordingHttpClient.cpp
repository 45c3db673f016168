/*
 * Stands in for the network by looking each address up in a table that the test fills beforehand.
 * get() and post() both build a transfer and pass it to start(), which records it, then either
 * finishes it at once from responseFor() or parks it in held_. release() later finishes the parked
 * transfers that were not cancelled, and the two counting methods look only at held_.
 */
#include "engine/services/RecordingHttpClient.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Trace.h"

namespace engine {

namespace {

RecordingHttpClient::Headers lowerCaseNames(RecordingHttpClient::Headers headers) {
    for (auto& [name, value] : headers) {
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return headers;
}

}  // namespace

HttpRequest RecordingHttpClient::get(const std::string& address) {
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->address = address;
    return start(std::move(transfer));
}

HttpRequest RecordingHttpClient::post(const std::string& address, const std::string& contentType,
                                      std::string body) {
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->address = address;
    transfer->method = {HttpMethod::Verb::Post, contentType, std::move(body)};
    return start(std::move(transfer));
}

HttpRequest RecordingHttpClient::start(std::shared_ptr<HttpTransfer> transfer) {
    requests_.push_back(transfer->address);
    sent_.push_back({transfer->address, transfer->method});
    traceRequest(trace_, *transfer);
    // A held transfer is shared between held_ and the returned handle, so release() can still
    // reach it and see whether it was cancelled.
    if (holdAnswers)
        held_.push_back(transfer);
    else
        transfer->finish(responseFor(transfer->address));
    return HttpRequest(std::move(transfer), trace_);
}

void RecordingHttpClient::answer(const std::string& address, std::string body, Headers headers) {
    answerStatus(address, 200, std::move(body), std::move(headers));
}

void RecordingHttpClient::answerStatus(const std::string& address, int status, std::string body,
                                       Headers headers) {
    HttpResponse response;
    response.ok = status < 400;
    response.status = status;
    response.body = std::move(body);
    response.headers = lowerCaseNames(std::move(headers));
    // A status with no known phrase gives its number alone as the error, without a trailing space.
    if (!response.ok) {
        const std::string reason = httpReasonPhrase(status);
        response.error = std::to_string(status) + (reason.empty() ? "" : " " + reason);
    }
    // A second answer for the same address replaces the first.
    table_[address] = std::move(response);
}

void RecordingHttpClient::answerEveryTimeWith(std::string name, std::string value) {
    everyAnswer_.emplace_back(std::move(name), std::move(value));
    // Lowers the whole list again, which leaves the earlier names as they are.
    everyAnswer_ = lowerCaseNames(std::move(everyAnswer_));
}

void RecordingHttpClient::fail(const std::string& address, std::string error) {
    table_[address] = HttpResponse::failure(std::move(error));
}

HttpResponse RecordingHttpClient::responseFor(const std::string& address) const {
    HttpResponse response = HttpResponse::failure("404 Not Found", 404);
    if (auto it = table_.find(address); it != table_.end())
        response = it->second;
    // A transfer that could not complete had no answer to carry fields.
    if (response.status != 0)
        response.headers.insert(response.headers.end(), everyAnswer_.begin(), everyAnswer_.end());
    return response;
}

void RecordingHttpClient::release() {
    std::vector<std::shared_ptr<HttpTransfer>> held;
    // The list is emptied first because the loop puts cancelled transfers back into held_ while it
    // runs.
    held.swap(held_);
    for (auto& transfer : held) {
        // The table is read now, not when the request was made, so an answer set while the request
        // was held is the one it gets.
        if (!transfer->cancelled.load())
            transfer->finish(responseFor(transfer->address));
        else
            held_.push_back(transfer);  // kept so cancelledCount() still sees it
    }
}

std::size_t RecordingHttpClient::outstanding() const {
    return static_cast<std::size_t>(std::count_if(held_.begin(), held_.end(), [](const auto& t) {
        return !t->cancelled.load() && !t->done.load();
    }));
}

// Cancelled transfers stay in held_ through release(), so this count does not fall when the others
// are answered.
std::size_t RecordingHttpClient::cancelledCount() const {
    return static_cast<std::size_t>(std::count_if(
        held_.begin(), held_.end(), [](const auto& t) { return t->cancelled.load(); }));
}

}  // namespace engine
