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
    /// Asks the application to end; the program's loop stops once the frame is over.
    virtual void quit() = 0;
    /// Whether quit() has been called.
    virtual bool quitRequested() const = 0;
    /// Whether the application can end itself: a page in a browser's tab cannot (it can only
    /// stop), so its menu shows no quit button.
    virtual bool canQuit() const { return true; }
    virtual bool isEditor() const { return false; }
};

/// Opening and quitting go to the trace as kinds "open_url" and "quit" and do nothing more. The
/// region, language and reachability are the fields below, or, given `answers`, what that
/// system says (the machine's own, for a headless run).
class RecordingOperatingSystem : public OperatingSystem {
  public:
    explicit RecordingOperatingSystem(Trace* trace, const OperatingSystem* answers = nullptr)
        : trace_(trace), answers_(answers) {}
    std::string regionEnglishName() const override {
        return answers_ ? answers_->regionEnglishName() : region;
    }
    std::string systemLanguage() const override {
        return answers_ ? answers_->systemLanguage() : language;
    }
    bool internetReachable() const override {
        return answers_ ? answers_->internetReachable() : reachable;
    }
    void openUrl(const std::string& url) override;
    void quit() override;
    bool quitRequested() const override { return quitCount > 0; }

    std::string region = "United States";
    std::string language = "English";
    bool reachable = true;
    int quitCount = 0;

  private:
    Trace* trace_;
    const OperatingSystem* answers_;
};

}  // namespace engine
