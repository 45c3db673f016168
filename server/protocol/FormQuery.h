#pragma once
// The fields of a form-style query ("a=1&b=x+y"), unescaped; a field may appear only once, and a
// query that repeats one or holds a bad escape is refused with a reason rather than guessed at.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace volandra::server {

class FormQuery {
  public:
    /// Parses the text after the "?" of a request target. Empty segments ("?&score=1") are
    /// skipped. On failure returns nothing and sets `error` to a short reason.
    static std::optional<FormQuery> parse(std::string_view query, std::string& error);

    /// The unescaped value of `field`, or nothing when the query does not hold it.
    std::optional<std::string_view> find(std::string_view field) const;

    /// Form unescaping: "+" is a space and "%XX" is the byte XX (either case of hex digit).
    /// Returns nothing when a "%" is not followed by two hexadecimal digits.
    static std::optional<std::string> unescape(std::string_view text);

  private:
    std::map<std::string, std::string, std::less<>> fields_;
};

}  // namespace volandra::server
