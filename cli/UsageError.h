#pragma once
// The one error of a command line that cannot be obeyed. Its message is the single line a
// program prints (after its own name) before it exits with status 2.

#include <stdexcept>

namespace volandra::cli {

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace volandra::cli
