/*
 * Answers the game's questions about locale, network and links by calling small JavaScript
 * functions in the page. The locale is fetched once, on the first request for either name, and
 * both names are then kept in mutable members. Reachability is asked afresh on each call.
 */
#include "engine/services/web/BrowserOperatingSystem.h"

#include <emscripten.h>

#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {

namespace {

// What the page knows of its locale: "tag\nregion name\nlanguage name", each name in English
// and empty when the tag has no such part or the browser cannot name it.
// clang-format off
EM_JS(char*, volandra_browser_locale, (), {
    const tag = (navigator.languages && navigator.languages[0]) || navigator.language || "";
    let region = "", language = "";
    try {
        // An empty or malformed tag makes this constructor throw; the catch leaves both names
        // empty and the tag is still returned.
        const locale = new Intl.Locale(tag);
        if (locale.region)
            region = new Intl.DisplayNames(["en"], {type: "region"}).of(locale.region) || "";
        if (locale.language)
            language = new Intl.DisplayNames(["en"], {type: "language"}).of(locale.language) || "";
    } catch (e) {
    }
    return stringToNewUTF8(tag + "\n" + region + "\n" + language);
});

// onLine tells only that the browser has some network connection, not that a given server answers.
EM_JS(int, volandra_browser_online, (), { return navigator.onLine ? 1 : 0; });

// A new tab with no handle back to the game's page (noopener).
EM_JS(void, volandra_browser_open, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});
// clang-format on

bool isWebAddress(const std::string& url) {
    const auto starts = [&url](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    return starts("http://") || starts("https://");
}

}  // namespace

BrowserOperatingSystem::BrowserOperatingSystem(Log& log, std::optional<std::string> region,
                                               std::optional<std::string> language)
    : log_(&log), regionGiven_(std::move(region)), languageGiven_(std::move(language)) {}

void BrowserOperatingSystem::readLocale() const {
    if (localeRead_)
        return;
    // Set before the work, so each warning below is logged at most once per object.
    localeRead_ = true;
    char* raw = volandra_browser_locale();
    const std::string answer = raw ? raw : "";
    // stringToNewUTF8 allocates with malloc, so the text is released with free once copied.
    std::free(raw);
    const auto first = answer.find('\n');
    const auto second = answer.find('\n', first == std::string::npos ? 0 : first + 1);
    const std::string tag = answer.substr(0, first);
    // For "es-ES\nSpain\nSpanish" the breaks are at 5 and 11, so this takes 11 - 5 - 1 = 5
    // characters from 6: "Spain".
    const std::string region =
        first == std::string::npos ? "" : answer.substr(first + 1, second - first - 1);
    const std::string language = second == std::string::npos ? "" : answer.substr(second + 1);
    const std::string shown =
        tag.empty() ? "the browser names no locale" : "the browser's locale \"" + tag + "\"";
    // A given value wins even when it is empty, and then no warning is logged.
    if (regionGiven_)
        region_ = *regionGiven_;
    else if (region.empty())
        log_->warning("region unknown: " + shown + " names no country");
    else
        region_ = region;
    if (languageGiven_)
        language_ = *languageGiven_;
    else if (language.empty())
        log_->warning("language unknown: " + shown + " names no language");
    else
        language_ = language;
}

std::string BrowserOperatingSystem::regionEnglishName() const {
    readLocale();
    return region_;
}

std::string BrowserOperatingSystem::systemLanguage() const {
    readLocale();
    return language_;
}

bool BrowserOperatingSystem::internetReachable() const {
    return volandra_browser_online() != 0;
}

void BrowserOperatingSystem::openUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        log_->error("cannot open " + url + ": only http and https addresses are opened");
        return;
    }
    volandra_browser_open(url.c_str());
}

}  // namespace engine
