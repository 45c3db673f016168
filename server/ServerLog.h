#pragma once
// The score server's log: one line per event on standard error, the way the journal takes it.
// When standard error is the journal's stream (systemd names it in JOURNAL_STREAM), a line is
// its syslog priority ("<4>") and the event: the journal keeps the priority and adds the time and
// the program's name itself. Anywhere else a line is "volandra-scores: " and the event, as a
// terminal or a test reads it. A byte that would break the line (a line break, any control
// character) is written as \xHH, so that one event is always one line. No secret is ever given
// to it: the shared key and database passwords stay out of every event.
//
// Threads: write() from any thread; each line is one write(2), so lines never interleave.

#include <string>
#include <string_view>

namespace volandra::server {

class ServerLog {
  public:
    /// syslog's priorities, those the server uses.
    enum class Priority { Error = 3, Warning = 4, Notice = 5, Info = 6 };

    /// Writes to standard error, the journal's way when it is the journal's stream.
    ServerLog();
    /// Writes to `descriptor`, the journal's way when `journal`.
    ServerLog(int descriptor, bool journal);

    void write(Priority priority, std::string_view event) const;

    /// The line write() writes for `event`, its line break included.
    std::string line(Priority priority, std::string_view event) const;

    bool journal() const { return journal_; }

  private:
    int descriptor_;
    bool journal_;
};

/// True when standard error is the stream JOURNAL_STREAM names ("DEVICE:INODE").
bool standardErrorIsTheJournal();

}  // namespace volandra::server
