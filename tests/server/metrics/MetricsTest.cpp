// The metrics page's text: Prometheus' exposition format, histograms cumulative, labels quoted,
// and requests counted only by the paths and statuses the table was made for.

#include "server/metrics/MetricsRegistry.h"
#include "server/metrics/RequestCounts.h"

#include <gtest/gtest.h>

namespace volandra::server {
namespace {

TEST(Metrics, FamiliesAreWrittenInTheTextFormat) {
    Counter adds;
    adds.add(3);
    Histogram sizes{1, 4, 16};
    for (double size : {1.0, 1.0, 3.0, 4.0, 20.0})
        sizes.observe(size);
    MetricsRegistry registry;
    registry.add("x_adds_total", MetricsRegistry::Type::Counter, "Adds.\nAll of them.",
                 [&](MetricsWriter& out) { out.sample({}, adds.value()); });
    registry.add("x_batch", MetricsRegistry::Type::Histogram, "Batch sizes.",
                 [&](MetricsWriter& out) {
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
    RequestCounts counts({"/a", "/b"});
    counts.count("/a", 200);
    counts.count("/a", 200);
    counts.count("/b", 429);
    counts.count("/made/up", 404);
    counts.count("/a", 418);
    counts.count("", 400);
    EXPECT_EQ(counts.value("/a", 200), 2u);
    EXPECT_EQ(counts.value("/zzz", 404), 1u);
    std::string text;
    MetricsWriter out(text, "r");
    counts.write(out);
    EXPECT_EQ(text,
              "r{path=\"/a\",status=\"200\"} 2\n"
              "r{path=\"/a\",status=\"other\"} 1\n"
              "r{path=\"/b\",status=\"429\"} 1\n"
              "r{path=\"other\",status=\"400\"} 1\n"
              "r{path=\"other\",status=\"404\"} 1\n");
}

}  // namespace
}  // namespace volandra::server
