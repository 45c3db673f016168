// The locale's codes and their English names, against the iso-codes tables installed on the
// machine (scripts/setup installs them) and against broken copies.

#include "engine/services/SystemLocale.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/Log.h"
#include "engine/services/LinuxOperatingSystem.h"

namespace {

namespace fs = std::filesystem;

// The codeset after "." and the modifier after "@" are dropped, so "sv_FI.utf8@euro" gives "sv"
// and "FI". A language has two or three letters here and a country two. A bad language empties
// both codes ("e_ES"), while a bad country loses only itself ("es_ESP" still gives "es").
TEST(SystemLocale, ALocaleNameSplitsIntoItsLanguageAndCountry) {
    struct Case {
        const char* name;
        const char* language;
        const char* country;
    } cases[] = {
        {"es_ES.UTF-8", "es", "ES"},
        {"de_AT@euro", "de", "AT"},
        {"sv_FI.utf8@euro", "sv", "FI"},
        {"ast_ES.UTF-8", "ast", "ES"},
        {"en", "en", ""},
        {"C", "", ""},
        {"C.UTF-8", "", ""},
        {"POSIX", "", ""},
        {"", "", ""},
        {"e_ES", "", ""},
        {"es_ESP", "es", ""},
        {"es_E1", "es", ""},
        {"../../x_YY", "", ""},
    };
    for (const Case& c : cases) {
        const engine::LocaleCodes codes = engine::parseLocale(c.name);
        EXPECT_EQ(codes.language, c.language) << c.name;
        EXPECT_EQ(codes.country, c.country) << c.name;
    }
}

// The order tried is LC_ALL, LC_MESSAGES, LANG. LC_CTYPE is not consulted, so setting it alone
// gives an empty locale.
TEST(SystemLocale, TheFirstVariableSetAndNotEmptyWins) {
    using Environment = std::map<std::string, std::string>;
    struct Case {
        Environment environment;
        const char* locale;
    } cases[] = {
        {{{"LC_ALL", "fr_FR"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "es_ES"}}, "fr_FR"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE"}, {"LANG", "es_ES"}}, "de_DE"},
        {{{"LANG", "es_ES.UTF-8"}}, "es_ES.UTF-8"},
        {{{"LC_CTYPE", "es_ES"}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // The lookup answers null for an unset variable and a pointer to an empty string for one
        // set to nothing. Both must make the search move on: with LC_ALL "" the result is
        // LC_MESSAGES' "de_DE".
        const std::string locale = engine::localeFromEnvironment([&](const char* name) {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(locale, c.locale);
    }
}

TEST(IsoCodes, CodesAreNamedInEnglishFromTheInstalledTables) {
    // Made without a folder, it reads the installed tables, so this case depends on the package
    // being present on the machine.
    const engine::IsoCodes tables;
    struct Case {
        const char* code;
        const char* name;
    } countries[] = {{"ES", "Spain"},
                     {"es", "Spain"},
                     {"GB", "United Kingdom"},
                     {"KR", "South Korea"},
                     {"DE", "Germany"}},
      languages[] = {{"es", "Spanish"}, {"spa", "Spanish"}, {"EN", "English"}, {"ast", "Asturian"}};
    // Letter case does not matter: "ES" and "es" both find Spain.
    for (const Case& c : countries) {
        std::string error;
        EXPECT_EQ(tables.countryName(c.code, error), c.name) << c.code << ": " << error;
    }
    // Languages are found by the two-letter or the three-letter code: "es" and "spa" both give
    // Spanish, and "ast" is looked up by its three letters.
    for (const Case& c : languages) {
        std::string error;
        EXPECT_EQ(tables.languageName(c.code, error), c.name) << c.code << ": " << error;
    }
    std::string error;
    // A well-formed code that is in no entry gives an empty name, and the message quotes the code.
    EXPECT_EQ(tables.countryName("QQ", error), "");
    EXPECT_NE(error.find("no entry for \"QQ\""), std::string::npos) << error;
}

/// A folder of iso-codes tables made by the test, removed with it.
struct Tables {
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    fs::path folder = fs::temp_directory_path() / ("iso-codes-test-" + std::to_string(getpid()));
    Tables() { fs::create_directories(folder); }
    ~Tables() { fs::remove_all(folder); }
    void write(const char* file, const char* text) { std::ofstream(folder / file) << text; }
};

TEST(IsoCodes, MissingOrBrokenTablesGiveNoNameAndSayWhy) {
    Tables t;
    // One object serves the whole case while the file beneath it changes. A failed lookup must
    // therefore not be remembered, or the good table written at the end would never be read.
    const engine::IsoCodes tables(t.folder.string());
    std::string error;
    EXPECT_EQ(tables.countryName("ES", error), "");
    EXPECT_NE(error.find("is the iso-codes package installed?"), std::string::npos) << error;

    // Three ways to be broken: JSON cut short, a list at the top level, and an object where the
    // list of entries belongs. They share one message.
    for (const char* broken : {"{\"3166-1\": [", "[1, 2]", "{\"3166-1\": {}}"}) {
        t.write("iso_3166-1.json", broken);
        error.clear();
        EXPECT_EQ(tables.countryName("ES", error), "") << broken;
        EXPECT_NE(error.find("is not an iso-codes table"), std::string::npos) << error;
    }
    // Entries of the wrong shape are passed over.
    t.write(
        "iso_3166-1.json",
        R"({"3166-1": [3, {"alpha_2": 7}, {"alpha_2": "ES"}, {"alpha_2": "ES", "name": "Spain"}]})");
    error.clear();
    // The third entry has the right code but no name, so the search must go on past a matching
    // code to reach the fourth.
    EXPECT_EQ(tables.countryName("ES", error), "Spain") << error;
}

TEST(LinuxOperatingSystem, RegionAndLanguageComeFromTheLocaleOrSayWhyNot) {
    struct Case {
        const char* lang;
        const char* folder;  // null for the installed tables
        const char* region;
        const char* language;
        int warnings;
    } cases[] = {
        {"es_ES.UTF-8", nullptr, "Spain", "Spanish", 0},
        {"en", nullptr, "", "English", 1},
        {"C.UTF-8", nullptr, "", "", 2},
        {nullptr, nullptr, "", "", 2},
        {"xx_QQ", nullptr, "", "", 2},
        {"es_ES.UTF-8", "/nonexistent-iso-codes", "", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang ? c.lang : "(unset)");
        engine::Log log;
        log.startCapture();
        engine::LinuxSystemOptions options;
        // Left unset, the option keeps its default folder, that of the installed tables.
        if (c.folder)
            options.isoCodesFolder = c.folder;
        const char* lang = c.lang;
        // Only LANG is answered, so an LC_ALL set on the machine running the tests cannot change
        // the result.
        options.getenv = [lang](const char* name) {
            return std::string(name) == "LANG" ? lang : nullptr;
        };
        const engine::LinuxOperatingSystem os(log, options);
        EXPECT_EQ(os.regionEnglishName(), c.region);
        EXPECT_EQ(os.systemLanguage(), c.language);
        EXPECT_EQ(os.regionEnglishName(), c.region);  // asked again: worked out once
        // Each name that cannot be found costs one warning: "en" lacks only the region, "xx_QQ"
        // fails both lookups. The region asked a second time must not add another.
        EXPECT_EQ(static_cast<int>(log.captured().size()), c.warnings);
        for (const engine::LogLine& line : log.captured())
            EXPECT_EQ(line.level, engine::LogLevel::Warning) << line.text;
    }
}

TEST(LinuxOperatingSystem, NamesGivenOutrightStandWhateverTheLocaleSays) {
    engine::Log log;
    log.startCapture();
    engine::LinuxSystemOptions options;
    // With no variable set, the case above expects two warnings. The empty log here shows that
    // names given in the options need neither the locale nor the tables.
    options.getenv = [](const char*) -> const char* { return nullptr; };
    options.region = "Atlantis";
    options.language = "Klingon";
    const engine::LinuxOperatingSystem os(log, options);
    EXPECT_EQ(os.regionEnglishName(), "Atlantis");
    EXPECT_EQ(os.systemLanguage(), "Klingon");
    EXPECT_TRUE(log.captured().empty());
}

}  // namespace
