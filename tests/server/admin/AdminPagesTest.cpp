// The operator's pages on their own address: /healthz and /metrics there and nowhere else, the
// counts on /metrics those of what the public address answered, and a store that does not answer
// turning /healthz to 503.

#include "server/admin/AdminListener.h"
#include "server/store/ScoreStore.h"

#include "support/server/ProtocolTargets.h"
#include "support/server/RawConnection.h"
#include "support/server/RunningServer.h"
#include "support/server/TestDatabases.h"

#include <gtest/gtest.h>

#include <regex>

namespace volandra::server {
namespace {

using testing::RunningServer;

constexpr const char* kKey = "admin-pages-key_012345";

/// The value of the sample `series` (name and labels as written) in a metrics page; -1 when
/// it is not there.
double sampleValue(const std::string& page, const std::string& series) {
    const std::size_t at = page.find("\n" + series + " ");
    if (at == std::string::npos)
        return -1;
    return std::stod(page.substr(at + series.size() + 2));
}

class AdminPagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store_ = openScoreStore((folder_.path() / "s.db").string(), 1);
        ServerSettings settings = RunningServer::testSettings(kKey);
        settings.adminListenHost = "127.0.0.1";
        settings.adminListenPort = 0;
        settings.nameAddsPerMinute = 6;
        settings.nameAddBurst = 1;
        settings.addsPerMinute = 600;
        server_ = std::make_unique<RunningServer>(settings, *store_);
    }

    testing::TempFolder folder_;
    std::unique_ptr<ScoreStore> store_;
    std::unique_ptr<RunningServer> server_;
};

TEST_F(AdminPagesTest, MetricsCountWhatThePublicAddressAnswered) {
    auto publicClient = server_->client();
    auto get = [&](const std::string& target) {
        return testing::statusAndBody(publicClient, target).substr(0, 3);
    };
    EXPECT_EQ(get(testing::addTarget(kKey, "Ana", 10, 1)), "200");
    EXPECT_EQ(get(testing::addTarget(kKey, "Bo", 20, 1)), "200");
    EXPECT_EQ(get(testing::addTarget(kKey, "Bo", 30, 1)), "429");  // the name's burst is 1
    EXPECT_EQ(get(testing::addTarget("wrong", "Cy", 5, 1)), "403");
    EXPECT_EQ(get("/scores/addscore.php?name=x"), "400");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(get(testing::tablePath(1)), "200");
    EXPECT_EQ(get(testing::positionTarget(kKey, 15, 1)), "200");
    EXPECT_EQ(get("/metrics"), "404");
    EXPECT_EQ(get("/healthz"), "404");
    EXPECT_EQ(get("/no/such/page"), "404");

    // One connection kept open through the scrape; its table answer is the twelfth request.
    testing::RawConnection held(server_->port());
    ASSERT_TRUE(held.send("GET " + testing::tablePath(1) + " HTTP/1.1\r\nHost: t\r\n\r\n"));
    ASSERT_EQ(held.readAnswer(), 200);

    // A request is counted before its answer is written, so all are in.
    ASSERT_GT(server_->adminPort(), 0);
    auto admin = testing::loopbackClient(server_->adminPort());
    const auto scrape = admin.Get("/metrics");
    ASSERT_TRUE(scrape);
    EXPECT_EQ(scrape->status, 200);
    EXPECT_EQ(scrape->get_header_value("Content-Type"), std::string(kMetricsContentType));
    const std::string& page = scrape->body;
    const std::string requests = "volandra_scores_requests_total";
    struct Expected {
        std::string series;
        double value;
    } expected[] = {
        {requests + "{path=\"/scores/addscore.php\",status=\"200\"}", 2},
        {requests + "{path=\"/scores/addscore.php\",status=\"429\"}", 1},
        {requests + "{path=\"/scores/addscore.php\",status=\"403\"}", 1},
        {requests + "{path=\"/scores/addscore.php\",status=\"400\"}", 1},
        {requests + "{path=\"/scores/display_medium.php\",status=\"200\"}", 4},
        {requests + "{path=\"/scores/myposition.php\",status=\"200\"}", 1},
        {requests + "{path=\"other\",status=\"404\"}", 3},
        {"volandra_scores_request_duration_seconds_count", 13},
        {"volandra_scores_adds_accepted_total", 2},
        {"volandra_scores_adds_refused_total{reason=\"name_limit\"}", 1},
        {"volandra_scores_adds_refused_total{reason=\"wrong_check_value\"}", 1},
        {"volandra_scores_adds_refused_total{reason=\"malformed\"}", 1},
        {"volandra_scores_adds_refused_total{reason=\"address_limit\"}", 0},
        {"volandra_scores_commit_batch_size_count", 2},
        {"volandra_scores_commit_batch_size_sum", 2},
        {"volandra_scores_connections_refused_total{reason=\"max_connections\"}", 0},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(sampleValue(page, e.series), e.value) << e.series << "\n" << page;
    EXPECT_GE(sampleValue(page, "volandra_scores_connections_open"), 1) << page;
    EXPECT_EQ(sampleValue(page, "volandra_scores_connections_accepted_total"), 13) << page;
    // Every line is a comment or a sample: name{labels} value.
    static const std::regex line(R"((# (HELP|TYPE) .*|[a-z_]+(\{[^}]*\})? [0-9.e+-]+|.*\+Inf.*))");
    std::size_t start = 0;
    while (start < page.size()) {
        const std::size_t end = page.find('\n', start);
        const std::string one = page.substr(start, end - start);
        EXPECT_TRUE(std::regex_match(one, line)) << one;
        start = end + 1;
    }

    const auto health = admin.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok\n");
    // Nothing of the public server is answered here.
    for (const std::string& target :
         {testing::tablePath(1), std::string("/"), testing::addTarget(kKey, "Eve", 1, 1)}) {
        const auto answer = admin.Get(target.c_str());
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404) << target;
    }
    const auto posted = admin.Post("/metrics", "x", "text/plain");
    ASSERT_TRUE(posted);
    EXPECT_NE(posted->status, 200);
}

TEST(AdminListener, HealthIsA503WithTheReasonWhileTheStoreDoesNotAnswer) {
    MetricsRegistry metrics;
    std::atomic<bool> answering{true};
    AdminListener listener("127.0.0.1", 0, metrics,
                           [&]() -> std::optional<std::string> {
                               if (answering)
                                   return std::nullopt;
                               return "disk I/O error";
                           },
                           {});
    listener.start();
    auto admin = testing::loopbackClient(listener.port());
    EXPECT_EQ(testing::statusAndBody(admin, "/healthz"), "200 ok\n");
    answering = false;
    EXPECT_EQ(testing::statusAndBody(admin, "/healthz"), "503 store unavailable: disk I/O error\n");
    EXPECT_EQ(testing::statusAndBody(admin, "/metrics"), "200 ");

    // A client that sends half a request and stays does not hold the pages from the next one.
    testing::RawConnection silent(listener.port());
    ASSERT_TRUE(silent.send("GET /metr"));
    EXPECT_EQ(testing::statusAndBody(admin, "/healthz").substr(0, 3), "503");
    listener.stop();
}

}  // namespace
}  // namespace volandra::server
