// The stored preferences facade: every preference under its own key with its own type, the
// missing-key defaults of a fresh installation, and the two operations that do more than a write.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/services/PrefsStore.h"
#include "game/core/PlayerPrefsController.h"

namespace {

using volandra::PlayerPrefsController;
using Value = engine::MemoryPrefsStore::Value;

/// A memory store bound to the game for the length of a case.
struct PrefsEnMemoria {
    engine::MemoryPrefsStore store;
    PlayerPrefsController::ScopedStore enUso{store};
};

struct Preferencia {
    const char* key;
    /// What a fresh installation reads, with the store's type for the key.
    Value missing;
    /// A value other than the default, written through the setter.
    Value sample;
    std::function<void(const Value&)> set;
    std::function<Value()> get;
};

std::int32_t entero(const Value& v) {
    return std::get<std::int32_t>(v);
}

const std::vector<Preferencia>& preferencias() {
    using P = PlayerPrefsController;
    static const std::vector<Preferencia> tabla = {
        {"user_name", std::string(), std::string("Ñandú Ünal 🎮"),
         [](const Value& v) { P::SetUserName(std::get<std::string>(v)); },
         [] { return Value(P::GetUserName()); }},
        {"music_volume", 0.0f, 0.7f, [](const Value& v) { P::SetMusicVolume(std::get<float>(v)); },
         [] { return Value(P::GetMusicVolume()); }},
        {"fx_volume", 0.0f, 0.35f, [](const Value& v) { P::SetFXVolume(std::get<float>(v)); },
         [] { return Value(P::GetFXVolume()); }},
        {"score_max", std::int32_t{0}, std::numeric_limits<std::int32_t>::max(),
         [](const Value& v) { P::SetMaxScore(entero(v)); }, [] { return Value(P::GetMaxScore()); }},
        {"skip_help", std::int32_t{0}, std::int32_t{1},
         [](const Value& v) { P::SetSkipHelp(entero(v)); }, [] { return Value(P::GetSkipHelp()); }},
        {"dificultad_actual", std::int32_t{0}, std::int32_t{2},
         [](const Value& v) { P::SetDificultad(entero(v)); },
         [] { return Value(P::GetDificultad()); }},
        {"gdpr_respuesta", std::int32_t{0}, std::int32_t{2},
         [](const Value& v) { P::SetGDPR(entero(v)); }, [] { return Value(P::GetGDPR()); }},
        // The two counters have no plain setter: their writes are the operations' own.
        {"numero_ejecuciones", std::int32_t{0}, std::int32_t{1},
         [](const Value&) { P::AnadeNumeroEjecuciones(); },
         [] { return Value(P::DameNumeroEjecuciones()); }},
        {"dado_play", std::int32_t{0}, std::int32_t{1}, [](const Value&) { P::SetDadoPlay(); },
         [] { return Value(P::GetDadoPlay()); }},
    };
    return tabla;
}

TEST(PlayerPrefsController, FreshInstallationReadsTheStoreDefaults) {
    PrefsEnMemoria prefs;
    for (const auto& p : preferencias()) {
        SCOPED_TRACE(p.key);
        EXPECT_EQ(p.get(), p.missing);
    }
    EXPECT_TRUE(prefs.store.values().empty()) << "reading must not write anything";
}

TEST(PlayerPrefsController, EachSetterWritesItsOwnKeyWithItsTypeAndTheGetterReadsIt) {
    for (const auto& p : preferencias()) {
        SCOPED_TRACE(p.key);
        PrefsEnMemoria prefs;
        p.set(p.sample);
        ASSERT_EQ(prefs.store.values().size(), 1u) << "one write, one key";
        const auto& [key, stored] = *prefs.store.values().begin();
        EXPECT_EQ(key, p.key);
        EXPECT_EQ(stored.index(), p.missing.index()) << "stored with another type";
        EXPECT_EQ(stored, p.sample);
        EXPECT_EQ(p.get(), p.sample);
        // Every other preference still reads its default.
        for (const auto& other : preferencias()) {
            if (std::string(other.key) != p.key) {
                EXPECT_EQ(other.get(), other.missing) << other.key;
            }
        }
    }
}

TEST(PlayerPrefsController, GettersReadWhatOthersStoredUnderTheKeys) {
    // The store, not the facade, holds the values: a value written by an earlier run (here put
    // straight into the store) is what the getter returns.
    PrefsEnMemoria prefs;
    prefs.store.setString("user_name", "Noname");
    prefs.store.setFloat("music_volume", 0.25f);
    prefs.store.setInt("dificultad_actual", 1);
    prefs.store.setInt("numero_ejecuciones", 41);
    EXPECT_EQ(PlayerPrefsController::GetUserName(), "Noname");
    EXPECT_EQ(PlayerPrefsController::GetMusicVolume(), 0.25f);
    EXPECT_EQ(PlayerPrefsController::GetDificultad(), 1);
    PlayerPrefsController::AnadeNumeroEjecuciones();
    EXPECT_EQ(prefs.store.getInt("numero_ejecuciones"), 42);
}

TEST(PlayerPrefsController, RunCountCountsUpFromMissing) {
    PrefsEnMemoria prefs;
    PlayerPrefsController::AnadeNumeroEjecuciones();
    EXPECT_EQ(prefs.store.getInt("numero_ejecuciones"), 1);
    PlayerPrefsController::AnadeNumeroEjecuciones();
    PlayerPrefsController::AnadeNumeroEjecuciones();
    EXPECT_EQ(PlayerPrefsController::DameNumeroEjecuciones(), 3);
}

TEST(PlayerPrefsController, RunCountAtTheTopOfItsRangeDoesNotWrapToAFirstRun) {
    // Wrapping would give a negative count and, one run later, 0: the first-run defaults again.
    PrefsEnMemoria prefs;
    prefs.store.setInt("numero_ejecuciones", std::numeric_limits<std::int32_t>::max());
    PlayerPrefsController::AnadeNumeroEjecuciones();
    EXPECT_EQ(PlayerPrefsController::DameNumeroEjecuciones(),
              std::numeric_limits<std::int32_t>::max());
}

TEST(PlayerPrefsController, DadoPlayIsAlwaysOne) {
    PrefsEnMemoria prefs;
    for (int call = 0; call < 3; ++call) {
        PlayerPrefsController::SetDadoPlay();
        EXPECT_EQ(PlayerPrefsController::GetDadoPlay(), 1);
    }
    // Even over another value found in the store.
    prefs.store.setInt("dado_play", 7);
    PlayerPrefsController::SetDadoPlay();
    EXPECT_EQ(PlayerPrefsController::GetDadoPlay(), 1);
}

TEST(PlayerPrefsController, SettersOverwriteAndKeepEdgeValues) {
    PrefsEnMemoria prefs;
    PlayerPrefsController::SetUserName("Ana");
    PlayerPrefsController::SetUserName("");
    EXPECT_EQ(PlayerPrefsController::GetUserName(), "");
    EXPECT_TRUE(prefs.store.hasKey("user_name")) << "an empty name is a name written";
    PlayerPrefsController::SetMaxScore(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(PlayerPrefsController::GetMaxScore(), std::numeric_limits<std::int32_t>::min());
    PlayerPrefsController::SetFXVolume(1.0f);
    PlayerPrefsController::SetFXVolume(0.0f);
    EXPECT_EQ(PlayerPrefsController::GetFXVolume(), 0.0f);
}

TEST(PlayerPrefsController, AScopedStoreIsUsedForItsLifetimeThenTheOneBeforeComesBack) {
    {
        PrefsEnMemoria fuera;
        PlayerPrefsController::SetUserName("Fuera");
        {
            PrefsEnMemoria dentro;
            EXPECT_EQ(PlayerPrefsController::GetUserName(), "");
            PlayerPrefsController::SetUserName("Dentro");
            EXPECT_EQ(dentro.store.getString("user_name"), "Dentro");
        }
        EXPECT_EQ(PlayerPrefsController::GetUserName(), "Fuera");
    }
    // With none bound, getters give the defaults and setters keep nothing.
    PlayerPrefsController::SetMaxScore(40);
    EXPECT_EQ(PlayerPrefsController::GetMaxScore(), 0);
    EXPECT_EQ(PlayerPrefsController::GetUserName(), "");
}

#if VOLANDRA_ASSERTS
TEST(AssertDeath, ScopedStoresRemovedInAnotherOrderThanMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            engine::MemoryPrefsStore primero;
            engine::MemoryPrefsStore segundo;
            auto a = std::make_unique<PlayerPrefsController::ScopedStore>(primero);
            auto b = std::make_unique<PlayerPrefsController::ScopedStore>(segundo);
            a.reset();
        },
        "assertion failed: store == bound_: PlayerPrefsController's scoped stores removed");
}
#endif

}  // namespace
