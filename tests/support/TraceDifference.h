#pragma once
// Where two JSON-lines traces part: the first line that differs, with its number and both
// texts, so that a failing comparison says what the run did differently rather than only that
// it did. Header only; tests include it as "support/TraceDifference.h".

#include <cstddef>
#include <sstream>
#include <string>

namespace volandra::test_support {

/// Empty when `expected` and `actual` are the same text; otherwise the first line (counted from
/// 1) on which they differ, the expected line and the actual one, or which of the two ends
/// first. A missing final newline counts as a difference of the last line.
inline std::string firstTraceDifference(const std::string& expected, const std::string& actual) {
    if (expected == actual)
        return {};
    std::size_t line = 1;
    std::size_t a = 0;
    std::size_t b = 0;
    const auto lineAt = [](const std::string& text, std::size_t from) {
        const std::size_t end = text.find('\n', from);
        return text.substr(from, end == std::string::npos ? std::string::npos : end - from + 1);
    };
    const auto shown = [](std::string text) {
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        else
            text += "  (no newline at the end)";
        return text;
    };
    for (;; ++line) {
        if (a >= expected.size() || b >= actual.size())
            break;
        const std::string expectedLine = lineAt(expected, a);
        const std::string actualLine = lineAt(actual, b);
        if (expectedLine != actualLine) {
            std::ostringstream out;
            out << "line " << line << " differs\n  expected: " << shown(expectedLine)
                << "\n  actual:   " << shown(actualLine);
            return out.str();
        }
        a += expectedLine.size();
        b += actualLine.size();
    }
    std::ostringstream out;
    if (a >= expected.size())
        out << "line " << line << ": the expected trace ends here; the actual one goes on with\n  "
            << shown(lineAt(actual, b));
    else
        out << "line " << line << ": the actual trace ends here; the expected one goes on with\n  "
            << shown(lineAt(expected, a));
    return out.str();
}

}  // namespace volandra::test_support
