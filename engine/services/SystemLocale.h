#pragma once
// The user's locale as the C library reads it (LC_ALL, then LC_MESSAGES, then LANG: the first
// one set and not empty), split into its language and country codes, and the English names of
// those codes from the ISO 3166 and ISO 639 tables that Debian's iso-codes package installs.
// The tables are read when asked, never copied into the game.

#include <functional>
#include <string>

namespace engine {

/// "es_ES.UTF-8@euro" → language "es", country "ES". "C", "POSIX" and "" have neither; "en"
/// has a language and no country.
struct LocaleCodes {
    std::string language;
    std::string country;
};

/// Splits a locale name (language[_COUNTRY][.charset][@modifier]). Codes that are not two or
/// three ASCII letters are dropped.
LocaleCodes parseLocale(const std::string& name);

/// The locale in force for messages: the first of LC_ALL, LC_MESSAGES and LANG that `getenv`
/// finds set and not empty, else "".
std::string localeFromEnvironment(const std::function<const char*(const char*)>& getenv =
                                      [](const char* name) { return std::getenv(name); });

/// Looks codes up in the iso-codes JSON tables of one folder.
class IsoCodes {
  public:
    /// Debian's folder of the tables.
    static constexpr const char* kDebianFolder = "/usr/share/iso-codes/json";

    explicit IsoCodes(std::string folder = kDebianFolder) : folder_(std::move(folder)) {}

    /// The English name of an ISO 3166-1 alpha-2 code ("ES" → "Spain"): the table's common name
    /// where it has one ("KR" → "South Korea"), else its name. "" with `error` set when the code
    /// is unknown or the table cannot be read.
    std::string countryName(const std::string& alpha2, std::string& error) const;
    /// The English name of an ISO 639 two- or three-letter code ("es" or "spa" → "Spanish"),
    /// from the ISO 639-3 table. "" with `error` set as for countryName.
    std::string languageName(const std::string& code, std::string& error) const;

  private:
    std::string lookUp(const std::string& file, const std::string& table, const std::string& code,
                       const char* const* fields, std::string& error) const;
    std::string folder_;
};

}  // namespace engine
