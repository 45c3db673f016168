/*
 * Answers the engine's questions about the player's system on Linux and opens addresses through
 * the desktop. Region and language are worked out together on the first request for either, from
 * the options or else the environment's locale, and then kept. Failures are logged and do not
 * throw here: an unknown name comes back empty.
 */
#include "engine/services/LinuxOperatingSystem.h"

#include "engine/core/Log.h"
#include "engine/services/XdgOpen.h"

namespace engine {

LinuxOperatingSystem::LinuxOperatingSystem(Log& log, LinuxSystemOptions options)
    : log_(&log), options_(std::move(options)) {}

void LinuxOperatingSystem::readLocale() const {
    if (localeRead_)
        return;
    // Set before the lookups, so a failed one is not retried and its warning appears once.
    localeRead_ = true;
    const std::string locale = localeFromEnvironment(options_.getenv);
    const LocaleCodes codes = parseLocale(locale);
    const IsoCodes tables(options_.isoCodesFolder);
    const std::string shown = locale.empty() ? "no locale set" : "the locale \"" + locale + "\"";
    // A region given in the options wins over the locale, even when it is empty, and then no
    // warning is logged.
    if (options_.region) {
        region_ = *options_.region;
    } else if (codes.country.empty()) {
        log_->warning("region unknown: " + shown + " names no country");
    } else {
        std::string error;
        region_ = tables.countryName(codes.country, error);
        if (region_.empty())
            log_->warning("region unknown: " + error);
    }
    if (options_.language) {
        language_ = *options_.language;
    } else if (codes.language.empty()) {
        log_->warning("language unknown: " + shown + " names no language");
    } else {
        std::string error;
        language_ = tables.languageName(codes.language, error);
        if (language_.empty())
            log_->warning("language unknown: " + error);
    }
}

std::string LinuxOperatingSystem::regionEnglishName() const {
    readLocale();
    return region_;
}

std::string LinuxOperatingSystem::systemLanguage() const {
    readLocale();
    return language_;
}

// Asked afresh on each call, unlike the locale, since a connection can come and go.
bool LinuxOperatingSystem::internetReachable() const {
    return hasDefaultRoute(options_.network);
}

void LinuxOperatingSystem::openUrl(const std::string& url) {
    std::string error;
    if (!openWithDesktop(url, error))
        log_->error("cannot open " + url + ": " + error);
}

}  // namespace engine
