// The game's preferences in a real file: what one process wrote through the facade, another
// reads back; a file that is not a preferences file is reported once, kept aside untouched, and
// the game goes on with a fresh store that persists in turn.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/services/PrefsTestSupport.h"
#include "engine/services/SqlitePrefsStore.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"

namespace {

using volandra::ClaseEstatica;
using volandra::PlayerPrefsController;

engine::Log& capturando(engine::Log& log) {
    log.startCapture();
    return log;
}

/// One run of the game as far as preferences go: the file opened and bound to the facade.
struct Ejecucion {
    engine::Log log;
    engine::SqlitePrefsStore store;
    PlayerPrefsController::ScopedStore enUso{store};
    explicit Ejecucion(const std::string& path) : store(path, capturando(log)) {}
};

/// Runs `body` as a separate process with the file bound; the process ends without closing the
/// store, as a process that is killed or simply exits does. True when `body` returned true.
bool enOtroProceso(const std::string& path, const std::function<bool()>& body) {
    return prefs_test::runInChild([&] {
        new Ejecucion(path);  // never closed: the child ends with _exit
        return body();
    });
}

TEST(PrefsAcrossRuns, EveryPreferenceWrittenByOneProcessIsReadByTheNext) {
    prefs_test::TempFolder folder;
    const std::string path = folder.file("prefs.sqlite");
    using P = PlayerPrefsController;

    ASSERT_TRUE(enOtroProceso(path, [] {
        // First run: the first-run defaults, a chosen difficulty, a consent answer, a score.
        if (P::DameNumeroEjecuciones() != 0)
            return false;
        P::SetUserName("Noname");
        P::SetMusicVolume(0.7f);
        P::SetFXVolume(0.7f);
        P::AnadeNumeroEjecuciones();
        P::SetDificultad(ClaseEstatica::dificultadAlta);
        P::SetDadoPlay();
        P::SetGDPR(ClaseEstatica::gdpr_respuesta_no_personalizados);
        P::SetMaxScore(1250);
        return true;
    }));
    ASSERT_TRUE(enOtroProceso(path, [] {
        // Second run: it sees the first one's values and changes some.
        if (P::DameNumeroEjecuciones() != 1 || P::GetUserName() != "Noname")
            return false;
        P::AnadeNumeroEjecuciones();
        P::SetUserName("Ñandú 🎮");
        P::SetMusicVolume(0.3f);
        P::SetSkipHelp(1);
        return true;
    }));

    Ejecucion third(path);
    EXPECT_EQ(P::DameNumeroEjecuciones(), 2);
    EXPECT_EQ(P::GetUserName(), "Ñandú 🎮");
    EXPECT_EQ(P::GetMusicVolume(), 0.3f);
    EXPECT_EQ(P::GetFXVolume(), 0.7f);
    EXPECT_EQ(P::GetDificultad(), 2);
    EXPECT_EQ(P::GetDadoPlay(), 1);
    EXPECT_EQ(P::GetGDPR(), 2);
    EXPECT_EQ(P::GetMaxScore(), 1250);
    EXPECT_EQ(P::GetSkipHelp(), 1);
    EXPECT_TRUE(third.log.captured().empty());
    EXPECT_EQ(prefs_test::integrityCheck(path), "ok");
}

TEST(PrefsAcrossRuns, FreshFileReadsTheDefaultsAndIsCreated) {
    prefs_test::TempFolder folder;
    const std::string path = folder.file("prefs.sqlite");
    {
        Ejecucion run(path);
        EXPECT_EQ(PlayerPrefsController::GetUserName(), "");
        EXPECT_EQ(PlayerPrefsController::GetFXVolume(), 0.0f);
        EXPECT_EQ(PlayerPrefsController::GetGDPR(), ClaseEstatica::gdpr_no_respuesta);
        EXPECT_EQ(PlayerPrefsController::DameNumeroEjecuciones(), 0);
        EXPECT_TRUE(run.store.persistent());
        EXPECT_TRUE(run.log.captured().empty());
    }
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(PrefsAcrossRuns, CorruptFileIsReportedOnceKeptAsideAndTheGameGoesOn) {
    prefs_test::TempFolder folder;
    const std::string path = folder.file("prefs.sqlite");
    const std::string bytes = "SQLite format 3" + std::string(5000, '\x5a');
    prefs_test::writeFile(path, bytes);

    std::string movedTo;
    {
        Ejecucion run(path);
        // Nothing of the bad file is read; the game starts as on a fresh installation.
        EXPECT_EQ(PlayerPrefsController::DameNumeroEjecuciones(), 0);
        EXPECT_EQ(PlayerPrefsController::GetUserName(), "");
        PlayerPrefsController::AnadeNumeroEjecuciones();
        PlayerPrefsController::SetUserName("Noname");
        PlayerPrefsController::SetFXVolume(0.7f);
        EXPECT_EQ(PlayerPrefsController::GetUserName(), "Noname");

        ASSERT_EQ(prefs_test::errorCount(run.log), 1);
        ASSERT_EQ(run.log.captured().size(), 1u);
        movedTo = run.store.movedAsideTo();
        ASSERT_FALSE(movedTo.empty());
        EXPECT_NE(run.log.captured().front().text.find(movedTo), std::string::npos);
        EXPECT_TRUE(run.store.persistent());
    }
    EXPECT_EQ(prefs_test::readFile(movedTo), bytes) << "the bad file is kept as it was";

    // The next process finds the fresh store with the values written since, and says nothing.
    ASSERT_TRUE(enOtroProceso(path, [] {
        return PlayerPrefsController::DameNumeroEjecuciones() == 1 &&
               PlayerPrefsController::GetUserName() == "Noname" &&
               PlayerPrefsController::GetFXVolume() == 0.7f;
    }));
    Ejecucion later(path);
    EXPECT_TRUE(later.log.captured().empty());
    EXPECT_EQ(later.store.movedAsideTo(), "");
    EXPECT_EQ(prefs_test::readFile(movedTo), bytes);
}

}  // namespace
