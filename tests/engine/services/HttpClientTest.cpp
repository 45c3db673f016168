// The HTTP client: the real backend over loopback (answers, statuses, failures,
// caps, redirects) and the ownership of a request by the routine awaiting it.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "../core/SceneFixture.h"
#include "LoopbackHttpServer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/services/RecordingHttpClient.h"

using enginetest::CannedAnswer;
using enginetest::LoopbackHttpServer;

namespace {

/// Waits (bounded) for a request made outside any routine.
const engine::HttpResponse& waitFor(engine::HttpRequest& request) {
    // Polls every 10 ms, at most 500 times, so a request that hangs costs about 5 s rather than
    // blocking the run. The returned reference is read through the request, so callers keep the
    // request in a named variable for as long as they use the answer.
    for (int i = 0; i < 500 && !request.done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A non-fatal check: after a timeout the test is marked failed with the address, and the
    // caller still goes on to compare whatever the response holds.
    EXPECT_TRUE(request.done()) << request.address();
    return request.response();
}

/// A loopback port nothing listens on.
int closedPort() {
    // The probe listens on a port the system picks and gives it up when it is destroyed on return.
    // Its number therefore belonged to a real listener a moment ago, and connecting to it should
    // now be refused.
    LoopbackHttpServer probe({});
    const std::string base = probe.base();
    return std::stoi(base.substr(base.rfind(':') + 1));
}

TEST(CurlHttpClient, AnswersStatusesAndFailuresOverLoopback) {
    // The "/bytes" body is built with an explicit length of 6 (a, NUL, b, 0xFF, CR, LF), as a
    // plain C string would stop at the NUL after one byte. "/loop" redirects to itself, so
    // following it can never reach a final answer.
    LoopbackHttpServer server({
        {"/table", {"200 OK", "ana\t120\nluis\t90\n", "", false}},
        {"/missing", {"404 Not Found", "", "", false}},
        {"/broken", {"500 Internal Server Error", "oops", "", false}},
        {"/odd", {"503 Try Later", "", "", false}},
        {"/bytes", {"200 OK", std::string("a\0b\xff\r\n", 6), "", false}},
        {"/huge", {"200 OK", std::string(3 << 20, 'x'), "", false}},
        {"/moved", {"302 Found", "", "Location: /table\r\n", false}},
        {"/loop", {"302 Found", "", "Location: /loop\r\n", false}},
    });
    engine::CurlHttpOptions options;
    // 1 << 20 is 1048576 bytes, the number quoted in the expected error. The "/huge" body is 3 <<
    // 20, or 3145728 bytes, three times the cap, while the other bodies stay far below it.
    options.maxBodyBytes = 1 << 20;
    engine::CurlHttpClient client(options);

    struct Case {
        std::string address;
        bool ok;
        std::string bodyOrError;
    } cases[] = {
        {server.base() + "/table", true, "ana\t120\nluis\t90\n"},
        {server.base() + "/missing", false, "404 Not Found"},
        {server.base() + "/broken", false, "500 Internal Server Error"},
        // The server's own reason phrase is the one reported.
        {server.base() + "/odd", false, "503 Try Later"},
        {server.base() + "/bytes", true, std::string("a\0b\xff\r\n", 6)},
        {server.base() + "/huge", false, "the answer is larger than 1048576 bytes"},
        {server.base() + "/moved", true, "ana\t120\nluis\t90\n"},
        {"ftp://127.0.0.1/x", false, "not an http or https address: ftp://127.0.0.1/x"},
    };
    for (const Case& c : cases) {
        engine::HttpRequest request = client.get(c.address);
        const engine::HttpResponse& answer = waitFor(request);
        EXPECT_EQ(answer.ok, c.ok) << c.address << ": " << answer.error;
        // One column serves both outcomes: a success is compared by its body, a failure by its
        // error text.
        EXPECT_EQ(c.ok ? answer.body : answer.error, c.bodyOrError) << c.address;
    }

    // Failures that have no status: too many redirects, and a refused connection.
    for (const std::string& address :
         {server.base() + "/loop", "http://127.0.0.1:" + std::to_string(closedPort()) + "/x"}) {
        engine::HttpRequest request = client.get(address);
        const engine::HttpResponse& answer = waitFor(request);
        EXPECT_FALSE(answer.ok) << address;
        EXPECT_FALSE(answer.error.empty()) << address;
    }
    // Each request above has finished by now, failed ones included, so a count above zero would
    // mean that a failure path left its transfer registered.
    EXPECT_EQ(client.transfersInFlight(), 0u);
}

TEST(CurlHttpClient, AnErrorAnswerKeepsItsBody) {
    // The server did answer here, so the error is the status line and the body stays readable
    // beside it. Timeouts and refused redirects, tested below, leave the body empty instead.
    LoopbackHttpServer server({{"/refused", {"400 Bad Request", "name refused", "", false}}});
    engine::CurlHttpClient client;
    engine::HttpRequest request = client.get(server.base() + "/refused");
    const engine::HttpResponse& answer = waitFor(request);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, "400 Bad Request");
    EXPECT_EQ(answer.body, "name refused");
}

TEST(CurlHttpClient, EveryRequestEndsAndSaysWhy) {
    // An answer that trickles in (a byte every 50 ms) never stalls for long but never finishes
    // either: the deadline ends it. One that never starts stalls: the stall limit ends it.
    LoopbackHttpServer server({
        {"/trickle", {"200 OK", std::string(400, 'x'), "", false, 50}},
        {"/silent", {"200 OK", "", "", true}},
    });
    // In each case one limit is short and the other is 30 s, far beyond the 5 s that waitFor
    // allows, so only the limit under test can end the request in time. At 50 ms a byte the
    // 400-byte body alone would take 20 s; after 0.6 s about 12 bytes have gone out, not even the
    // whole status line.
    const struct {
        const char* path;
        double deadline, stall;
        const char* error;
    } cases[] = {
        {"/trickle", 0.6, 30.0, "no complete answer within 0.6 s"},
        {"/silent", 30.0, 0.3, "the server sent nothing for 0.3 s"},
    };
    for (const auto& c : cases) {
        engine::CurlHttpOptions options;
        options.requestTimeoutSeconds = c.deadline;
        options.stallTimeoutSeconds = c.stall;
        // The limits are given at construction, so each case needs its own client. The request is
        // declared after it and is thus destroyed first.
        engine::CurlHttpClient client(options);
        engine::HttpRequest request = client.get(server.base() + c.path);
        const engine::HttpResponse& answer = waitFor(request);
        EXPECT_FALSE(answer.ok) << c.path;
        EXPECT_EQ(answer.error, c.error) << c.path;
        // A transfer that was cut off hands over no partial body, so a caller can't mistake a
        // fragment for an answer.
        EXPECT_TRUE(answer.body.empty()) << c.path;
        EXPECT_EQ(client.transfersInFlight(), 0u);
    }
}

TEST(CurlHttpClient, RedirectsAreFollowedOnlyToTheSameSchemeHostAndPort) {
    LoopbackHttpServer elsewhere({{"/table", {"200 OK", "mallory\t999999\n", "", false}}});
    // The bare port number is needed to build addresses that differ from this server in host or
    // scheme, and again for the expected messages.
    const std::string port = elsewhere.base().substr(elsewhere.base().rfind(':') + 1);
    LoopbackHttpServer server({
        {"/port", {"302 Found", "", "Location: " + elsewhere.base() + "/table\r\n", false}},
        {"/host", {"301 Moved", "", "Location: http://127.0.0.2:" + port + "/table\r\n", false}},
        {"/scheme",
         {"307 Temporary Redirect", "", "Location: https://127.0.0.1:" + port + "/t\r\n", false}},
        {"/relative", {"302 Found", "", "Location: /table\r\n", false}},
        {"/table", {"200 OK", "ana\t120\n", "", false}},
    });
    engine::CurlHttpClient client;
    // The expected error quotes only the scheme, host and port of the target, without its path.
    // The three cases use 302, 301 and 307, so the rule is seen to hold across different redirect
    // statuses.
    const struct {
        const char* path;
        std::string error;
    } refused[] = {
        {"/port", "redirected to another server (http://127.0.0.1:" + port + "), not followed"},
        {"/host", "redirected to another server (http://127.0.0.2:" + port + "), not followed"},
        {"/scheme", "redirected to another server (https://127.0.0.1:" + port + "), not followed"},
    };
    for (const auto& c : refused) {
        engine::HttpRequest request = client.get(server.base() + c.path);
        const engine::HttpResponse& answer = waitFor(request);
        EXPECT_FALSE(answer.ok) << c.path;
        EXPECT_EQ(answer.error, c.error) << c.path;
        EXPECT_TRUE(answer.body.empty()) << c.path;
    }
    // The empty bodies alone would also fit a client that fetched the other server's answer and
    // threw it away. A count of zero shows that no request got there.
    EXPECT_EQ(elsewhere.requestsSeen(), 0);

    // A relative Location resolves against the server that sent it, so scheme, host and port stay
    // the same and the redirect is followed.
    engine::HttpRequest followed = client.get(server.base() + "/relative");
    const engine::HttpResponse& answer = waitFor(followed);
    EXPECT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.body, "ana\t120\n");
}

TEST(CurlHttpClient, FollowsRedirectsOnlyToHttpAddresses) {
    // A redirect may only lead to http or https (and from https, to https only).
    LoopbackHttpServer server(
        {{"/away", {"302 Found", "", "Location: file:///etc/hostname\r\n", false}}});
    engine::CurlHttpClient client;
    engine::HttpRequest request = client.get(server.base() + "/away");
    const engine::HttpResponse& answer = waitFor(request);
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.body.empty());
}

TEST(CurlHttpClient, PostsItsBodyAndReadsTheAnswersHeaders) {
    // The server looks up the text between the first two spaces of the request line, so a query is
    // part of the key: "/replay?score=7" matches, "/replay" would not. The spaces around X-Other's
    // value are deliberate, as the client is expected to trim the ends and keep the inner one.
    LoopbackHttpServer server({
        {"/replay?score=7",
         {"200 OK", "7\n", "Volandra-Replays: required\r\nX-Other:  two words \r\n", false}},
        {"/refused", {"409 Conflict", "5\n", "volandra-replays: accepted\r\n", false}},
        {"/moved", {"302 Found", "", "Volandra-Replays: gone\r\nLocation: /plain\r\n", false}},
        {"/plain", {"200 OK", "", "", false}},
        {"/slow", {"200 OK", "", "", true}},
    });
    // Declared before the client, which is given its address, so the trace is destroyed after it.
    engine::Trace trace;
    engine::CurlHttpClient client({}, &trace);
    // Larger than a kilobyte (where a client may wait for "100 Continue"), with every byte.
    std::string body(40000, '\0');
    // 7 is odd, so i * 7 modulo 256 takes all 256 byte values before it repeats, and 40000 bytes
    // hold 156 full rounds. A NUL at the very start would expose code that treats the body as a C
    // string.
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7);

    engine::HttpRequest request =
        client.post(server.base() + "/replay?score=7", "application/octet-stream", body);
    const engine::HttpResponse& answer = waitFor(request);
    EXPECT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.body, "7\n");
    EXPECT_EQ(answer.header("Volandra-Replays"), "required");
    EXPECT_EQ(answer.header("x-other"), "two words");
    EXPECT_EQ(answer.header("missing"), std::nullopt);
    // A copy taken under the server's lock, so it can be read freely while the server thread keeps
    // running.
    const std::vector<enginetest::ReceivedRequest> received = server.received();
    ASSERT_EQ(received.size(), 1u);
    // With a start position of 0, rfind can match only at the beginning, so this tests that the
    // head starts with the request line.
    EXPECT_EQ(received[0].head.rfind("POST /replay?score=7 HTTP/1.1\r\n", 0), 0u)
        << received[0].head;
    EXPECT_NE(received[0].head.find("\r\nContent-Type: application/octet-stream"),
              std::string::npos);
    // The test server never sends "100 Continue", so a client that asked for it would sit waiting
    // before sending the body.
    EXPECT_EQ(received[0].head.find("Expect:"), std::string::npos);
    EXPECT_EQ(received[0].body, body);
    const auto events = trace.eventsOf("http");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0]["event"], "post");
    // The trace records the size of the body, here 40000, as a number.
    EXPECT_EQ(events[0]["bytes"], body.size());

    // An error answer keeps its fields too; after a redirect only the last answer's count.
    engine::HttpRequest refused = client.post(server.base() + "/refused", "text/plain", "x");
    // Field names match without regard to case: the server sends "volandra-replays" here, and the
    // next check asks for "Volandra-Replays".
    EXPECT_EQ(waitFor(refused).error, "409 Conflict");
    EXPECT_EQ(refused.response().header("Volandra-Replays"), "accepted");
    engine::HttpRequest moved = client.get(server.base() + "/moved");
    EXPECT_TRUE(waitFor(moved).ok);
    // The 302 carried this field but "/plain" did not, so finding it here would mean that fields
    // of an intermediate answer leaked into the final one.
    EXPECT_EQ(moved.response().header("Volandra-Replays"), std::nullopt);

    // A type that would end its header line is refused before anything is sent.
    engine::HttpRequest injected =
        client.post(server.base() + "/plain", "text/plain\r\nX-Evil: 1", "x");
    // The refusal arrives like any other failure, as a finished request with an error, so callers
    // need no separate path for bad arguments.
    EXPECT_EQ(waitFor(injected).error, "a content type that is no header value");

    // A POST is cancelled as a GET is: dropping its handle ends the transfer.
    {
        engine::HttpRequest slow = client.post(server.base() + "/slow", "text/plain", "x");
        for (int i = 0; i < 200 && server.requestsSeen() < 4; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Cancelling is allowed to take a moment, so the count is polled for up to 2 s before it is
    // checked.
    for (int i = 0; i < 200 && client.transfersInFlight() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(client.transfersInFlight(), 0u);
}

TEST(RecordingHttpClient, KeepsWhatEachRequestSentAndAnswersWithFields) {
    engine::Trace trace;
    engine::RecordingHttpClient client(&trace);
    client.answer("http://s/replay", "9\n", {{"X-Own", "yes"}});
    client.answerStatus("http://s/add", 403, "no");
    // Adds the field to whatever answer is given, including the 404 for an address that was never
    // set up. A failed connection has no answer to carry it.
    client.answerEveryTimeWith("Volandra-Replays", "required");
    client.fail("http://s/down", "connection refused");

    // Answers are not held in this test, so each response can be read right after the call,
    // without waiting or running frames.
    engine::HttpRequest post = client.post("http://s/replay", "application/octet-stream", "VRPL");
    engine::HttpRequest get = client.get("http://s/add");
    engine::HttpRequest unknown = client.get("http://s/nothing");
    engine::HttpRequest down = client.get("http://s/down");
    EXPECT_EQ(post.response().header("x-own"), "yes");
    EXPECT_EQ(post.response().header("volandra-replays"), "required");
    EXPECT_EQ(get.response().status, 403);
    EXPECT_EQ(get.response().header("Volandra-Replays"), "required");
    EXPECT_EQ(unknown.response().header("Volandra-Replays"), "required");  // its 404 too
    EXPECT_EQ(down.response().header("Volandra-Replays"), std::nullopt);   // no answer came

    ASSERT_EQ(client.sent().size(), 4u);
    EXPECT_EQ(client.sent()[0].method.verb, engine::HttpMethod::Verb::Post);
    EXPECT_EQ(client.sent()[0].method.contentType, "application/octet-stream");
    EXPECT_EQ(client.sent()[0].method.body, "VRPL");
    EXPECT_EQ(client.sent()[1].method.verb, engine::HttpMethod::Verb::Get);
    EXPECT_EQ(client.requests(), (std::vector<std::string>{"http://s/replay", "http://s/add",
                                                           "http://s/nothing", "http://s/down"}));
    const auto events = trace.eventsOf("http");
    // Four events for four requests: an answer given at once adds no event of its own, whereas a
    // held one, in the next test, is traced when it is released.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]["event"], "post");
    EXPECT_EQ(events[0]["content_type"], "application/octet-stream");
    // "VRPL" is 4 bytes. The next check makes sure the trace holds that size and not the content.
    EXPECT_EQ(events[0]["bytes"], 4);
    EXPECT_FALSE(events[0].contains("body"));
    EXPECT_EQ(events[1]["event"], "get");  // a GET's event as it always was
    EXPECT_EQ(events[1]["url"], "http://s/add");
    EXPECT_FALSE(events[1].contains("bytes"));
}

/// Awaits one request in a routine and keeps what it got.
class Awaiter : public engine::Component {
  public:
    // The tests set the client and address after adding the component and before running a frame,
    // because the routine dereferences the client as soon as it starts.
    engine::HttpClient* client = nullptr;
    std::string address;
    // Empty until the routine resumes, which tells "no answer yet" apart from an answer that
    // reports a failure.
    std::optional<engine::HttpResponse> got;
    std::uint64_t resumedFrame = 0;
    void start() override { startRoutine(Fetch()); }

  private:
    engine::Routine Fetch() {
        // The request is a temporary that lives in the suspended coroutine's frame until the await
        // completes. Destroying the routine therefore destroys the request, and that is what
        // cancels the transfer in the tests below.
        engine::HttpResponse answer = co_await client->get(address);
        got = std::move(answer);
        resumedFrame = time().frameCount;
    }
};

TEST(HttpRequest, ResumesItsRoutineOnAFrameAfterTheAnswer) {
    enginetest::SceneFixture fixture;
    engine::Trace trace;
    engine::RecordingHttpClient client(&trace);
    // Keeps the answer back until release(), so the test decides on which frame it becomes
    // available.
    client.holdAnswers = true;
    client.answer("http://127.0.0.1/a", "body");
    auto& awaiter = fixture.scene.createObject("A").addComponent<Awaiter>();
    awaiter.client = &client;
    awaiter.address = "http://127.0.0.1/a";
    fixture.frames(3, 0.02);
    EXPECT_FALSE(awaiter.got);
    client.release();
    fixture.frames(1, 0.02);
    ASSERT_TRUE(awaiter.got);
    EXPECT_EQ(awaiter.got->body, "body");
    ASSERT_EQ(trace.eventsOf("http").size(), 2u);
    EXPECT_EQ(trace.eventsOf("http")[1]["event"], "answer");
}

TEST(HttpRequest, LeavingTheOwnerCancelsTheTransfer) {
    LoopbackHttpServer server({{"/slow", {"200 OK", "", "", true}}});
    enginetest::SceneFixture fixture;
    engine::CurlHttpClient client;
    engine::GameObject& object = fixture.scene.createObject("A");
    auto& awaiter = object.addComponent<Awaiter>();
    awaiter.client = &client;
    awaiter.address = server.base() + "/slow";
    fixture.frames(1, 0.02);
    // Waits up to 2 s for the server to have read the request, so that the destruction below hits
    // a live transfer and not one still connecting.
    for (int i = 0; i < 200 && server.requestsSeen() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(client.transfersInFlight(), 1u);

    fixture.scene.destroy(object);
    fixture.frames(1, 0.02);
    // Both ends must notice: the client drops the transfer, and the server sees its connection
    // close. The server counts only hang-ups by the client, not stalls ended by its own shutdown,
    // so a count of 1 shows that the socket really was closed.
    for (int i = 0; i < 200 && (client.transfersInFlight() > 0 || server.stallsAbandoned() == 0);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(client.transfersInFlight(), 0u);
    EXPECT_EQ(server.stallsAbandoned(), 1);
    fixture.frames(2, 0.02);  // nothing is delivered to the freed component
}

TEST(HttpRequest, UnloadingTheSceneCancelsHeldRequests) {
    enginetest::SceneFixture fixture;
    engine::RecordingHttpClient client;
    client.holdAnswers = true;
    for (int i = 0; i < 3; ++i) {
        auto& awaiter = fixture.scene.createObject("A").addComponent<Awaiter>();
        awaiter.client = &client;
        awaiter.address = "http://127.0.0.1/" + std::to_string(i);
    }
    fixture.frames(1, 0.02);
    EXPECT_EQ(client.outstanding(), 3u);
    // Ends the routines while their objects still exist. Each suspended routine owns one request,
    // so the outstanding count falls from 3 to 0 and all three count as cancelled.
    fixture.scene.routines().cancelAll();
    EXPECT_EQ(client.outstanding(), 0u);
    EXPECT_EQ(client.cancelledCount(), 3u);
    // Releasing after the cancel must find nothing to deliver, and the extra frame would expose an
    // attempt to resume a routine that is gone.
    client.release();
    fixture.frames(1, 0.02);
}

}  // namespace
