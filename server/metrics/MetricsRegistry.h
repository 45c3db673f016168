#pragma once
// What /metrics shows: families of samples in Prometheus' text exposition format (version
// 0.0.4). Each room keeps its own counts (Counter, Histogram) where it counts them; the program
// adds one family a line, naming the family and giving what writes its samples, so that the
// registry owns no count and a new one is one more add(). Families are written in the order they
// were added.
//
// Threads: add() before the metrics are first read; render() from any thread, at once with the
// counting.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/metrics/Counter.h"
#include "server/metrics/Histogram.h"

namespace volandra::server {

/// Label names and values of one sample: {{"path", "/scores/display.php"}, {"status", "200"}}.
using MetricLabels = std::vector<std::pair<std::string, std::string>>;

/// Writes the samples of one family.
class MetricsWriter {
  public:
    explicit MetricsWriter(std::string& out, std::string_view family)
        : out_(out), family_(family) {}

    void sample(const MetricLabels& labels, double value);
    void sample(const MetricLabels& labels, std::uint64_t value);
    /// The histogram's _bucket (cumulative, with le), _sum and _count samples.
    void histogram(const MetricLabels& labels, const Histogram& histogram);

  private:
    void line(std::string_view suffix, const MetricLabels& labels, const std::string& value);

    std::string& out_;
    std::string_view family_;
};

class MetricsRegistry {
  public:
    enum class Type { Counter, Gauge, Histogram };
    using Samples = std::function<void(MetricsWriter&)>;

    /// A family `name` ("volandra_scores_requests_total") of `type`, described by `help`, whose
    /// samples `samples` writes at every render.
    void add(std::string name, Type type, std::string help, Samples samples);

    /// A counter or gauge family of one unlabelled sample read from `read`.
    void addValue(std::string name, Type type, std::string help, std::function<double()> read);

    /// Every family in the text format.
    std::string render() const;

  private:
    struct Family {
        std::string name;
        Type type;
        std::string help;
        Samples samples;
    };
    std::vector<Family> families_;
};

/// The content type of render()'s text.
inline constexpr std::string_view kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

}  // namespace volandra::server
