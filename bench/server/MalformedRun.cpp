/*
 * Sends a fixed cycle of broken HTTP requests to a server from several client threads and compares
 * the server's resident memory before and after. An uncounted warm-up round runs first, then the
 * memory reading, then the counted round, whose threads merge their answers into one shared tally.
 * Kinds the server should survive share a kept connection per thread, while those expected to end
 * the connection get one of their own. A final well-formed request tells whether the server still
 * answers.
 */
#include "MalformedRun.h"

#include "HttpConnection.h"
#include "LoadRun.h"

#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace volandra::bench {

namespace {

constexpr const char* kHash = "0123456789abcdef0123456789abcdef";  // never the right one

// Takes one draw per byte and keeps its low eight bits, so the same seed gives the same bytes.
// `length` counts bytes, not characters: escaped, 0xAF becomes "%af" and 12 bytes become 36
// characters.
std::string randomBytes(std::mt19937& random, std::size_t length, bool escaped) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(random());
        if (escaped) {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        } else {
            out.push_back(static_cast<char>(byte));
        }
    }
    return out;
}

// Each line in `headers` must bring its own CRLF, since only the blank line that ends the header
// block is added here.
std::string get(const std::string& target, const std::string& headers = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

/// Malformed request number `kind`: its bytes, and whether the server is expected to close the
/// connection after it (those are sent on a connection of their own).
std::pair<std::string, bool> malformed(int kind, std::mt19937& random) {
    const std::string add = "/scores/addscore.php?";
    const std::string position = "/scores/myposition.php?&";
    switch (kind) {
        case 0:
            return {get(add + "name=x&score=1&diff=0"), false};
        case 1:
            return {get(add + "name=x&score=1&diff=0&hash=" + kHash), false};
        case 2:
            return {get(add + "name=%zz&score=1&diff=0&hash=" + kHash), false};
        case 3:
            return {get(add + "name=" + randomBytes(random, 12, true) +
                        "&score=1&diff=0&hash=" + kHash),
                    false};
        case 4:
            // 99999999999 does not fit in 32 bits, whereas the other numbers here do.
            return {get(add + "name=x&score=99999999999&diff=0&hash=" + kHash), false};
        case 5:
            return {get(add + "name=x&score=1&diff=9&hash=" + kHash), false};
        case 6:
            return {get("/scores/" + std::to_string(random()) + ".php"), false};
        case 7:
            return {get(add + "name=x&name=y&score=1&diff=0&hash=" + kHash), false};
        case 8:
            return {get(add + "name=" + std::string(3000, 'a') + "&score=1&diff=0"), false};
        case 9:
            return {get("/scores/display.php", "X-Pad: " + std::string(9000, 'p') + "\r\n"), false};
        case 10:
            return {
                get(position + "score=" + randomBytes(random, 8, true) + "&diff=1&hash=" + kHash),
                false};
        case 11:
            return {get(position + "score=5&diff=1&hash=" + kHash), false};
        case 12:
            return {"POST /scores/display.php HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n",
                    false};
        case 13:
            return {randomBytes(random, 40, false) + "\r\n\r\n", true};
        case 14:
            return {"GET /scores/display.php HTTP/9.9\r\n\r\n", true};
        case 15:
            return {"GET\r\n\r\n", true};
        case 16:
            return {"GET /scores/display.php HTTP/1.1\r\nno colon here\r\n\r\n", true};
        case 17:
            // The body is exactly the 64 bytes announced, so the request is complete and not
            // merely waiting for more.
            return {"POST /scores/addscore.php HTTP/1.1\r\nHost: x\r\nContent-Length: 64\r\n\r\n" +
                        std::string(64, 'b'),
                    true};
        // "zz" stands where a chunk size in hexadecimal belongs.
        case 18:
            return {"GET /scores/display.php HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
                    true};
        case 19:
            return {"GET /scores/addscore.php?name=torn&sco", true};  // then the client hangs up
        default:
            return {"GET /" + std::string(20000, 'u') + " HTTP/1.1\r\n\r\n", true};
    }
}

// Kinds 0 to 19 have a case and 20 falls to the default; a kind beyond this count is not sent.
constexpr int kKinds = 21;
// Must stay equal to the number of the torn request's case in malformed().
constexpr int kHangUp = 19;

struct Tally {
    std::mutex mutex;
    std::map<int, std::uint64_t> statuses;
};

// The seed sets both the random bytes and the starting kind: seed 1 begins at kind 1, seed 20 at
// kind 20 and then wraps to 0.
void send(int port, std::uint64_t count, std::uint32_t seed, Tally* tally) {
    std::mt19937 random(seed);
    HttpConnection kept(port);
    std::map<int, std::uint64_t> statuses;
    for (std::uint64_t i = 0; i < count; ++i) {
        const int kind = static_cast<int>((i + seed) % kKinds);
        const auto [request, closes] = malformed(kind, random);
        int status = 0;
        if (kind == kHangUp) {
            // No answer is read here, so the request is counted as unanswered.
            HttpConnection(port).sendAndHangUp(request);
            status = -1;
        } else if (closes) {
            HttpConnection once(port, "127.0.0." + std::to_string(1 + i % 8));
            status = once.exchange(request);
        } else {
            status = kept.exchange(request);
        }
        ++statuses[status];
    }
    // Counts are gathered locally and merged once, so the threads don't contend for the lock while
    // sending.
    if (tally) {
        std::lock_guard lock(tally->mutex);
        for (const auto& [status, n] : statuses) {
            tally->statuses[status] += n;
        }
    }
}

void sendFromAll(int port, std::uint64_t count, int connections, Tally* tally) {
    std::vector<std::thread> clients;
    for (int c = 0; c < connections; ++c) {
        // The first `count % connections` clients take one request more: 100 over 16 gives four
        // clients 7 and twelve clients 6.
        const std::uint64_t share =
            count / connections + (static_cast<std::uint64_t>(c) < count % connections ? 1 : 0);
        clients.emplace_back(send, port, share, static_cast<std::uint32_t>(c + 1), tally);
    }
    // Joining here keeps the caller's tally alive for as long as a thread may write to it.
    for (auto& client : clients) {
        client.join();
    }
}

}  // namespace

MalformedResult runMalformed(int port, int serverPid, std::uint64_t count, std::uint64_t warmUp,
                             int connections) {
    MalformedResult result;
    // Memory the server takes on first use is thereby part of the first reading, not of the
    // growth.
    sendFromAll(port, warmUp, connections, nullptr);
    result.residentBeforeKiB = processResidentKiB(serverPid);
    Tally tally;
    sendFromAll(port, count, connections, &tally);
    result.sent = count;
    // No lock is needed, as all client threads have been joined.
    result.statuses = tally.statuses;
    result.residentAfterKiB = processResidentKiB(serverPid);
    HttpConnection check(port);
    result.stillServing = check.get("/scores/display.php") == 200;
    return result;
}

}  // namespace volandra::bench
