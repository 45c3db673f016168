/*
 * Turns a locale name into a language and a country code, and looks such codes up by name in JSON
 * tables on disk. The name taken from the environment is meant for parseLocale, whose codes then
 * suit languageName and countryName. Both lookups share lookUp, which reads and parses the table
 * again on each call and keeps nothing between calls. Failures come back as an empty string with a
 * reason in the error argument, which a successful lookup leaves untouched.
 */
#include "engine/services/SystemLocale.h"

#include <cctype>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "common/RegularFile.h"

namespace engine {

namespace {

bool isCode(const std::string& text) {
    if (text.size() < 2 || text.size() > 3)
        return false;
    // The cast matters: isalpha is undefined for a negative char, which a non-ASCII byte can be.
    for (const char c : text)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

LocaleCodes parseLocale(const std::string& name) {
    // Charset and modifier say nothing of the place or the language.
    const std::string base = name.substr(0, name.find_first_of(".@"));
    const auto underscore = base.find('_');
    std::string language = base.substr(0, underscore);
    // Without an underscore, as in "en", the language is the whole base and the country stays
    // empty.
    std::string country = underscore == std::string::npos ? "" : base.substr(underscore + 1);
    LocaleCodes codes;
    if (isCode(language) && language != "C")
        codes.language = lower(language);
    // A country counts only beside a valid language and with exactly two letters, so "es_419"
    // yields "es" and no country.
    if (!codes.language.empty() && country.size() == 2 && isCode(country))
        codes.country = upper(country);
    return codes;
}

std::string localeFromEnvironment(const std::function<const char*(const char*)>& getenv) {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(variable);
        if (value && *value)
            return value;
    }
    return "";
}

std::string IsoCodes::lookUp(const std::string& file, const std::string& table,
                             const std::string& code, const char* const* fields,
                             std::string& error) const {
    const std::string path = folder_ + "/" + file;
    // Debian's tables hold up to 1 MiB (ISO 639-3).
    const volandra::FileRead read = volandra::readRegularFile(path, {"iso-codes table", 16 << 20});
    if (!read.ok()) {
        error = read.error + (read.missing ? " (is the iso-codes package installed?)" : "");
        return "";
    }
    // With exceptions off, malformed text parses to a discarded value, which the is_object test
    // below turns into an error.
    const nlohmann::json document =
        nlohmann::json::parse(read.text, nullptr, /*allow_exceptions=*/false);
    // The order matters: indexing a const object by a key it lacks is undefined, so contains comes
    // first.
    if (!document.is_object() || !document.contains(table) || !document[table].is_array()) {
        error = path + " is not an iso-codes table of " + table;
        return "";
    }
    for (const nlohmann::json& entry : document[table]) {
        if (!entry.is_object())
            continue;
        bool matches = false;
        // The field list ends with a null pointer; a match in one field is enough.
        for (const char* const* field = fields; *field; ++field) {
            const auto value = entry.find(*field);
            if (value != entry.end() && value->is_string() && value->get<std::string>() == code)
                matches = true;
        }
        if (!matches)
            continue;
        // A matching entry without a text name does not end the search; later entries are still
        // tried.
        for (const char* nameField : {"common_name", "name"}) {
            const auto name = entry.find(nameField);
            if (name != entry.end() && name->is_string())
                return name->get<std::string>();
        }
    }
    error = "no entry for \"" + code + "\" in " + path;
    return "";
}

std::string IsoCodes::countryName(const std::string& alpha2, std::string& error) const {
    // The comparison is exact, so the code is first brought to the table's upper case.
    static constexpr const char* kFields[] = {"alpha_2", nullptr};
    return lookUp("iso_3166-1.json", "3166-1", upper(alpha2), kFields, error);
}

std::string IsoCodes::languageName(const std::string& code, std::string& error) const {
    static constexpr const char* kFields[] = {"alpha_2", "alpha_3", nullptr};
    return lookUp("iso_639-3.json", "639-3", lower(code), kFields, error);
}

}  // namespace engine
