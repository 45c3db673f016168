#pragma once
// The operating system as the game uses it: the region and language, whether the internet is
// reachable, opening an address, quitting, and whether the game runs inside an editor.

#include <string>

namespace engine {

class Trace;

class OperatingSystem {
  public:
    virtual ~OperatingSystem() = default;
    /// The current region's English name ("Spain", "United States").
    virtual std::string regionEnglishName() const = 0;
    /// The system language's English name ("Spanish", "English").
    virtual std::string systemLanguage() const = 0;
    virtual bool internetReachable() const = 0;
    virtual void openUrl(const std::string& url) = 0;
    virtual void quit() = 0;
    virtual bool isEditor() const { return false; }
};

/// A fixed answer for the region, language and reachability; opening and quitting go to the
/// trace as kinds "open_url" and "quit".
class RecordingOperatingSystem : public OperatingSystem {
  public:
    explicit RecordingOperatingSystem(Trace* trace) : trace_(trace) {}
    std::string regionEnglishName() const override { return region; }
    std::string systemLanguage() const override { return language; }
    bool internetReachable() const override { return reachable; }
    void openUrl(const std::string& url) override;
    void quit() override;

    std::string region = "United States";
    std::string language = "English";
    bool reachable = true;
    int quitCount = 0;

  private:
    Trace* trace_;
};

}  // namespace engine
