#pragma once
// The operating system as the browser shows it: the region and the language from the page's
// locale (navigator.language, named in English by the browser's Intl tables), reachability from
// navigator.onLine, addresses opened in a new tab, and quitting as a request the page's loop
// reads (the page then leaves through the browser's history). A tab cannot be closed by its
// page, so nothing offers to quit (canQuit); the back key on the main menu still ends the game.

#include <optional>
#include <string>

#include "engine/services/OperatingSystem.h"

namespace engine {

class Log;

class BrowserOperatingSystem : public OperatingSystem {
  public:
    /// `region` and `language`, when given, stand for the locale's (as --region, --language).
    BrowserOperatingSystem(Log& log, std::optional<std::string> region = std::nullopt,
                           std::optional<std::string> language = std::nullopt);

    /// "es-ES" → "Spain"; "" with a warning in the log when the locale names no country.
    std::string regionEnglishName() const override;
    /// "es-ES" → "Spanish"; "" with a warning when the locale names no language.
    std::string systemLanguage() const override;
    bool internetReachable() const override;
    /// Opens http and https addresses in a new tab (never this one: the game keeps running);
    /// any other address is refused with an error in the log.
    void openUrl(const std::string& url) override;
    void quit() override { quitRequested_ = true; }
    bool quitRequested() const override { return quitRequested_; }
    bool canQuit() const override { return false; }

  private:
    void readLocale() const;

    Log* log_;
    std::optional<std::string> regionGiven_, languageGiven_;
    mutable bool localeRead_ = false;
    mutable std::string region_, language_;
    bool quitRequested_ = false;
};

}  // namespace engine
