#include "engine/services/RecordingHttpClient.h"

#include <algorithm>

#include "engine/core/Trace.h"

namespace engine {

HttpRequest RecordingHttpClient::get(const std::string& address) {
    requests_.push_back(address);
    if (trace_)
        trace_->record("http", {{"event", "get"}, {"url", address}});
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->address = address;
    if (holdAnswers)
        held_.push_back(transfer);
    else
        transfer->finish(responseFor(address));
    return HttpRequest(std::move(transfer), trace_);
}

void RecordingHttpClient::answer(const std::string& address, std::string body) {
    table_[address] = HttpResponse{true, 200, std::move(body), {}};
}

void RecordingHttpClient::answerStatus(const std::string& address, int status, std::string body) {
    HttpResponse response{status < 400, status, std::move(body), {}};
    if (!response.ok) {
        const std::string reason = httpReasonPhrase(status);
        response.error = std::to_string(status) + (reason.empty() ? "" : " " + reason);
    }
    table_[address] = std::move(response);
}

void RecordingHttpClient::fail(const std::string& address, std::string error) {
    table_[address] = HttpResponse{false, 0, {}, std::move(error)};
}

HttpResponse RecordingHttpClient::responseFor(const std::string& address) const {
    if (auto it = table_.find(address); it != table_.end())
        return it->second;
    return HttpResponse{false, 404, {}, "404 Not Found"};
}

void RecordingHttpClient::release() {
    std::vector<std::shared_ptr<HttpTransfer>> held;
    held.swap(held_);
    for (auto& transfer : held) {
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

std::size_t RecordingHttpClient::cancelledCount() const {
    return static_cast<std::size_t>(std::count_if(
        held_.begin(), held_.end(), [](const auto& t) { return t->cancelled.load(); }));
}

}  // namespace engine
