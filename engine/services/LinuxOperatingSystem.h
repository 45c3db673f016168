#pragma once
// The operating system of a Linux desktop: the region and language from the user's locale
// (named through Debian's iso-codes tables), reachability from the machine's own network state,
// addresses opened with xdg-open, and quitting as a request the program's loop reads. On
// Android the same interface is answered by the platform (the locale's country and language,
// the connectivity service, an ACTION_VIEW intent, finishing the activity).

#include <functional>
#include <optional>
#include <string>

#include "engine/services/NetworkState.h"
#include "engine/services/OperatingSystem.h"
#include "engine/services/SystemLocale.h"

namespace engine {

class Log;

struct LinuxSystemOptions {
    /// Where the iso-codes JSON tables are.
    std::string isoCodesFolder = IsoCodes::kDebianFolder;
    NetworkPaths network;
    /// Reads the locale variables (the process's environment unless a test gives another).
    std::function<const char*(const char*)> getenv = [](const char* name) {
        return std::getenv(name);
    };
    /// Answers given outright instead of the locale's (--region, --language).
    std::optional<std::string> region;
    std::optional<std::string> language;
};

class LinuxOperatingSystem : public OperatingSystem {
  public:
    explicit LinuxOperatingSystem(Log& log, LinuxSystemOptions options = {});

    /// The locale's country in English ("es_ES.UTF-8" → "Spain"); "" with a warning in the log
    /// when the locale has no country or the name cannot be found. Worked out once.
    std::string regionEnglishName() const override;
    /// The locale's language in English ("Spanish"); "" with a warning as for the region.
    std::string systemLanguage() const override;
    /// Whether an interface that is up carries a default route; asked anew at every call.
    bool internetReachable() const override;
    /// xdg-open; a failure is logged as an error.
    void openUrl(const std::string& url) override;
    void quit() override { quitRequested_ = true; }
    bool quitRequested() const override { return quitRequested_; }

  private:
    void readLocale() const;

    Log* log_;
    LinuxSystemOptions options_;
    mutable bool localeRead_ = false;
    mutable std::string region_;
    mutable std::string language_;
    bool quitRequested_ = false;
};

}  // namespace engine
