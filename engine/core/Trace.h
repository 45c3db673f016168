#pragma once
// The JSON-lines trace of a run: one event a line, {"t":…,"frame":…,"kind":…, …}. Recording
// backends write what they saw here; end-to-end tests and people read it to see what the game
// did without a window. Kinds: log, scene, sound, http, analytics, ad, share, open_url, quit.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

struct Time;

class Trace {
  public:
    /// Where events go when no file is given.
    enum class Keep { InMemory, Nothing };

    /// A trace kept in memory only (tests), or, with Keep::Nothing, one that drops every event
    /// (a program run without a trace file, which must not grow for as long as it runs).
    explicit Trace(Keep keep = Keep::InMemory) : keepInMemory_(keep == Keep::InMemory) {}
    /// A trace written to `path`, a line at a time, flushed after each event. Events are not
    /// also kept in memory: a long run's trace lives in its file only.
    explicit Trace(const std::string& path);

    /// The clock that stamps events; until it is set, events carry t = 0 and frame = 0.
    void setClock(const Time* time) { time_ = time; }

    /// Records an event of `kind` with the fields of `fields` (an object) added.
    void record(const std::string& kind, nlohmann::json fields = nlohmann::json::object());

    /// The events kept in memory (none for a trace written to a file or kept nowhere).
    const std::vector<nlohmann::json>& events() const { return events_; }
    /// Events of one kind, in order.
    std::vector<nlohmann::json> eventsOf(const std::string& kind) const;
    bool writing() const { return file_.is_open(); }

  private:
    const Time* time_ = nullptr;
    std::ofstream file_;
    bool keepInMemory_ = true;
    std::vector<nlohmann::json> events_;
};

}  // namespace engine
