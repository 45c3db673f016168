#pragma once
// The outside world as the game sees it: one interface per kind of effect, each with a real
// backend and a recording one. A program builds the set it needs and hands it to the Scene;
// nothing reaches a service through a global. A pointer left null is a service this program
// does not offer; callers that can do without one test it.

namespace engine {

class PrefsStore;
class HttpClient;
class Analytics;
class AdNetwork;
class VideoAds;
class ShareSheet;
class OperatingSystem;
class AudioDevice;
class Trace;
class Settings;
class LastMatchReplay;

struct Services {
    PrefsStore* prefs = nullptr;
    HttpClient* http = nullptr;
    Analytics* analytics = nullptr;
    AdNetwork* ads = nullptr;
    VideoAds* videoAds = nullptr;
    ShareSheet* share = nullptr;
    OperatingSystem* os = nullptr;
    AudioDevice* audio = nullptr;
    /// Where recording backends write what they saw; null when nothing is traced.
    Trace* trace = nullptr;
    Settings* settings = nullptr;
    /// The last match's replay, for the game to send with its score; null when the program
    /// records none.
    LastMatchReplay* replays = nullptr;
};

}  // namespace engine
