// The metrics page's text: Prometheus' exposition format, histograms cumulative, labels quoted,
// and requests counted only by the paths and statuses the table was made for.

#include "server/metrics/MetricsRegistry.h"
#include "server/metrics/RequestCounts.h"
#include "server/verify/VerifierMetrics.h"

#include <gtest/gtest.h>

namespace volandra::server {
namespace {

TEST(Metrics, FamiliesAreWrittenInTheTextFormat) {
    Counter adds;
    adds.add(3);
    // Upper bounds, each inclusive: of the five sizes 1, 1, 3, 4 and 20, two are at most 1, four
    // at most 4, still four at most 16, and the 20 shows only in +Inf. The sum is 29.
    Histogram sizes{1, 4, 16};
    for (double size : {1.0, 1.0, 3.0, 4.0, 20.0})
        sizes.observe(size);
    MetricsRegistry registry;
    // The line break in the help text must come out as a backslash and an n, or the rest would
    // start a line of its own in the page.
    registry.add("x_adds_total", MetricsRegistry::Type::Counter, "Adds.\nAll of them.",
                 [&](MetricsWriter& out) { out.sample({}, adds.value()); });
    registry.add("x_batch", MetricsRegistry::Type::Histogram, "Batch sizes.",
                 [&](MetricsWriter& out) {
                     // A quote, a backslash and a line break in one label value: the three
                     // characters the text format escapes there.
                     out.histogram({{"store", "a\"b\\c\nd"}}, sizes);
                 });
    registry.addValue("x_open", MetricsRegistry::Type::Gauge, "Open.", [] { return 2.5; });
    EXPECT_EQ(registry.render(),
              "# HELP x_adds_total Adds.\\nAll of them.\n"
              "# TYPE x_adds_total counter\n"
              "x_adds_total 3\n"
              "# HELP x_batch Batch sizes.\n"
              "# TYPE x_batch histogram\n"
              "x_batch_bucket{store=\"a\\\"b\\\\c\\nd\",le=\"1\"} 2\n"
              "x_batch_bucket{store=\"a\\\"b\\\\c\\nd\",le=\"4\"} 4\n"
              "x_batch_bucket{store=\"a\\\"b\\\\c\\nd\",le=\"16\"} 4\n"
              "x_batch_bucket{store=\"a\\\"b\\\\c\\nd\",le=\"+Inf\"} 5\n"
              "x_batch_sum{store=\"a\\\"b\\\\c\\nd\"} 29\n"
              "x_batch_count{store=\"a\\\"b\\\\c\\nd\"} 5\n"
              "# HELP x_open Open.\n"
              "# TYPE x_open gauge\n"
              "x_open 2.5\n");
}

TEST(Metrics, RequestsAreCountedByKnownPathAndStatusAndTheRestAsOther) {
    // Paths outside this list share the row `other`, and so do statuses outside the table's own,
    // each on its own axis: 418 on /a keeps its path, and 404 on /made/up keeps its status.
    RequestCounts counts({"/a", "/b"});
    counts.count("/a", 200);
    counts.count("/a", 200);
    counts.count("/b", 429);
    counts.count("/made/up", 404);
    counts.count("/a", 418);
    counts.count("", 400);
    EXPECT_EQ(counts.value("/a", 200), 2u);
    // /zzz was never counted; it reads the shared cell that /made/up went into.
    EXPECT_EQ(counts.value("/zzz", 404), 1u);
    std::string text;
    MetricsWriter out(text, "r");
    counts.write(out);
    // Combinations with no count are left out, such as /b with 200.
    EXPECT_EQ(text,
              "r{path=\"/a\",status=\"200\"} 2\n"
              "r{path=\"/a\",status=\"other\"} 1\n"
              "r{path=\"/b\",status=\"429\"} 1\n"
              "r{path=\"other\",status=\"400\"} 1\n"
              "r{path=\"other\",status=\"404\"} 1\n");
}

TEST(Metrics, TheVerifiersCountersAreItsQueueAndVerdicts) {
    VerificationCounters counters;
    counters.queued = 3;
    counters.running = 2;
    counters.verified = 7;
    counters.otherScore = 1;
    counters.queueFull = 4;
    MetricsRegistry registry;
    addVerifierMetrics(registry, counters);
    const std::string page = registry.render();
    // Looked for one by one, so the order of the page is free. The crashed verdict was not set
    // above, and its line must still be there with 0.
    for (const char* sample :
         {"volandra_scores_verifier_jobs{state=\"queued\"} 3\n",
          "volandra_scores_verifier_jobs{state=\"running\"} 2\n",
          "volandra_scores_verifier_queue_full_total 4\n",
          "volandra_scores_verifier_verdicts_total{verdict=\"verified\"} 7\n",
          "volandra_scores_verifier_verdicts_total{verdict=\"other_score\"} 1\n",
          "volandra_scores_verifier_verdicts_total{verdict=\"crashed\"} 0\n"}) {
        EXPECT_NE(page.find(sample), std::string::npos) << sample << page;
    }
}

}  // namespace
}  // namespace volandra::server
