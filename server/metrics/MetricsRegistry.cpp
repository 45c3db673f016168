/*
 * Builds the metrics text as one string, afresh on every render(). Families are written in the
 * order added: the HELP and TYPE lines first, then the samples, which the family's callback
 * appends to the same string through a MetricsWriter. Values registered through addValue() are
 * read at that moment, so the text is not a snapshot of one instant.
 */
#include "server/metrics/MetricsRegistry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace volandra::server {

namespace {

/// A label value as the format quotes it: backslash, double quote and line break escaped.
std::string quoted(std::string_view value) {
    std::string out = "\"";
    for (const char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

std::string number(double value) {
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    if (std::isnan(value))
        return "NaN";
    // The shortest text that reads back as the same double: 0.00025, not 0.00025000000000000001.
    char text[32];
    // to_chars writes no terminating null, so the string is built from the range up to `end`. The
    // shortest form of a double needs at most 24 characters, so 32 suffice.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc{} ? std::string(text, end) : "NaN";
}

const char* typeName(MetricsRegistry::Type type) {
    switch (type) {
        case MetricsRegistry::Type::Counter:
            return "counter";
        case MetricsRegistry::Type::Gauge:
            return "gauge";
        case MetricsRegistry::Type::Histogram:
            return "histogram";
    }
    return "untyped";
}

/// Help text on its one line: backslash and line break escaped.
std::string helpLine(std::string_view help) {
    std::string out;
    for (const char c : help) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

}  // namespace

// Labels {{"a", "x"}, {"b", "y"}} with suffix "_sum" give the family name, then _sum{a="x",b="y"}
// and the value. Only label values are escaped; names must already be valid.
void MetricsWriter::line(std::string_view suffix, const MetricLabels& labels,
                         const std::string& value) {
    out_.append(family_).append(suffix);
    if (!labels.empty()) {
        out_ += '{';
        for (std::size_t i = 0; i < labels.size(); ++i) {
            if (i > 0)
                out_ += ',';
            out_ += labels[i].first + "=" + quoted(labels[i].second);
        }
        out_ += '}';
    }
    out_ += ' ' + value + '\n';
}

void MetricsWriter::sample(const MetricLabels& labels, double value) {
    line("", labels, number(value));
}

// Kept apart from the double overload so that counts above 2^53 are written exactly.
void MetricsWriter::sample(const MetricLabels& labels, std::uint64_t value) {
    line("", labels, std::to_string(value));
}

void MetricsWriter::histogram(const MetricLabels& labels, const Histogram& histogram) {
    // Read the count first: buckets counted after it may only make the +Inf bucket look short of
    // the others for one scrape, never the count below a bucket.
    const std::uint64_t count = histogram.count();
    std::uint64_t cumulative = 0;
    MetricLabels withBound = labels;
    // One "le" slot at the end is overwritten for each bound; `labels` itself stays without it for
    // _sum and _count.
    withBound.emplace_back("le", "");
    for (std::size_t i = 0; i < histogram.bounds().size(); ++i) {
        cumulative += histogram.bucket(i);
        withBound.back().second = number(histogram.bounds()[i]);
        line("_bucket", withBound, std::to_string(cumulative));
    }
    withBound.back().second = "+Inf";
    // If count was read as 5 and the buckets then add up to 6, both this line and _count say 6, so
    // the cumulative series never falls.
    line("_bucket", withBound, std::to_string(std::max(count, cumulative)));
    line("_sum", labels, number(histogram.sum()));
    line("_count", labels, std::to_string(std::max(count, cumulative)));
}

void MetricsRegistry::add(std::string name, Type type, std::string help, Samples samples) {
    families_.push_back({std::move(name), type, std::move(help), std::move(samples)});
}

void MetricsRegistry::addValue(std::string name, Type type, std::string help,
                               std::function<double()> read) {
    // `read` lives in the closure and runs at each render, so whatever it refers to must outlive
    // the last render.
    add(std::move(name), type, std::move(help),
        [read = std::move(read)](MetricsWriter& out) { out.sample({}, read()); });
}

std::string MetricsRegistry::render() const {
    std::string out;
    for (const Family& family : families_) {
        out += "# HELP " + family.name + " " + helpLine(family.help) + "\n";
        out += "# TYPE " + family.name + " " + typeName(family.type) + "\n";
        // The writer holds a reference to `out` and a view of the family's name, so a callback
        // must not keep it after returning.
        MetricsWriter writer(out, family.name);
        family.samples(writer);
    }
    return out;
}

}  // namespace volandra::server
