/*
 * Splits a query at "&" and each segment at its first "=", then unescapes both halves into a map.
 * Splitting comes before unescaping, so an escaped "&" or "=" stays part of its name or value.
 * Parsing is all or nothing: the first bad escape or repeated field ends it with an error.
 */
#include "server/protocol/FormQuery.h"

namespace volandra::server {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> FormQuery::unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: "%4" has i + 2 = 2 with size 2 and is refused.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<FormQuery> FormQuery::parse(std::string_view query, std::string& error) {
    FormQuery result;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        const std::string_view segment = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
        if (segment.empty())
            continue;
        const std::size_t equals = segment.find('=');
        const auto field = unescape(segment.substr(0, equals));
        // A segment with no "=" is a field with an empty value, and "a=b=c" gives the value "b=c".
        const auto value = unescape(equals == std::string_view::npos ? std::string_view{}
                                                                     : segment.substr(equals + 1));
        if (!field || !value) {
            error = "bad %-escape in query";
            return std::nullopt;
        }
        // Names are compared unescaped, so "a=1&%61=2" is a repeat.
        if (!result.fields_.emplace(*field, *value).second) {
            // Two values for one field leave no single meaning to check and store.
            error = "repeated field " + *field;
            return std::nullopt;
        }
    }
    return result;
}

std::optional<std::string_view> FormQuery::find(std::string_view field) const {
    const auto it = fields_.find(field);
    if (it == fields_.end())
        return std::nullopt;
    // The view points into this query's map and must not outlive it.
    return std::string_view(it->second);
}

}  // namespace volandra::server
