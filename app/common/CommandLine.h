#pragma once
// A small reader of `--flag value` command lines, shared by the game programs. Every problem is
// a CommandLineError whose message is the one line the program prints before exiting with 2.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace volandra::app {

class CommandLineError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class CommandLine {
  public:
    CommandLine(int argc, char** argv);

    bool done() const { return next_ >= args_.size(); }
    /// The next flag ("--scene"); throws on a word that is not one.
    std::string flag();
    /// The value after the current flag; throws when there is none.
    std::string value(const std::string& flag);
    double number(const std::string& flag, double min, double max);
    std::int64_t integer(const std::string& flag, std::int64_t min, std::int64_t max);
    std::uint64_t seed(const std::string& flag);

  private:
    std::vector<std::string> args_;
    std::size_t next_ = 1;
};

/// Parses "WxH" with both in 1..16384; throws otherwise.
std::pair<int, int> parseScreenSize(const std::string& text);

}  // namespace volandra::app
