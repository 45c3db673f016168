#pragma once
// Opening an address with the desktop's own handler on Linux: `xdg-open ADDRESS` is started
// with an argument vector (never through a shell, so nothing in the address is interpreted),
// in its own session, and reaped in the background; the caller never waits for it.

#include <string>

namespace engine {

/// Starts `xdg-open address`. Returns false, with the reason in `error`, when the address is
/// empty or would be read as an option (a leading '-'), or when xdg-open cannot be started (not
/// installed, not on PATH). What the handler does afterwards (a browser opening, a mail composer)
/// is not waited for.
bool openWithDesktop(const std::string& address, std::string& error);

}  // namespace engine
