// The main menu's run counter, the music it starts and the back key on each front-end screen,
// on the game's own scenes.

#include "game/menus/ComprobadorEjecuciones.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "game/menus/EscenasMenu.h"
#include "game/menus/MusicPlayer.h"

namespace volandra {
namespace {

using prueba::EscenasMenu;

/// Music "start" events so far: a second track or a restart shows as a second one.
int reproduccionesMusica(const EscenasMenu& m) {
    int veces = 0;
    for (const auto& event : m.e.trace.eventsOf("sound"))
        if (event.value("clip", "") == "musica" && event.value("event", "") == "start")
            ++veces;
    return veces;
}

TEST(ComprobadorEjecuciones, FirstLaunchStoresTheDefaultsInOrderThenCountsOneAndStartsThePacing) {
    EscenasMenu m;
    m.prefs.setInt("gdpr_respuesta", 1);  // answered: the menu stays
    m.prefs.escritas.clear();
    m.carga(escenas::kInicio);

    ASSERT_EQ(m.activa(), escenas::kInicio);
    EXPECT_EQ(m.prefs.escritas, (std::vector<std::string>{"music_volume", "fx_volume", "user_name",
                                                          "numero_ejecuciones"}));
    EXPECT_FLOAT_EQ(PlayerPrefsController::GetMusicVolume(), 0.7f);
    EXPECT_FLOAT_EQ(PlayerPrefsController::GetFXVolume(), 0.7f);
    EXPECT_EQ(PlayerPrefsController::GetUserName(), "Noname");
    EXPECT_EQ(PlayerPrefsController::DameNumeroEjecuciones(), 1);
    EXPECT_TRUE(m.e.log.saw("ejecuciones 1"));
    EXPECT_FLOAT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), -225.0f);
    EXPECT_TRUE(m.llamado<engine::Button>("BotonPlay").gameObject().activeInHierarchy());

    // The music object was made before the count: it plays, silent, as the first launch does.
    MusicPlayer& musica = *m.s().findObjectOfType<MusicPlayer>();
    EXPECT_TRUE(musica.audioSource->isPlaying());
    EXPECT_FLOAT_EQ(musica.audioSource->volume, 0.0f);
    EXPECT_EQ(reproduccionesMusica(m), 1);
}

TEST(ComprobadorEjecuciones, ALaterReturnCountsAgainButWritesNoDefaultsAndLeavesThePacingAlone) {
    EscenasMenu m;
    m.prefs.setInt("gdpr_respuesta", 1);
    m.carga(escenas::kInicio);
    m.hasta(10.0);  // the game clock reads 10: no longer the launch's visit
    ClaseEstatica::PonTiempoUltimoAnuncio(4.5f);
    m.carga(escenas::kSettings);
    m.prefs.escritas.clear();
    m.carga(escenas::kInicio);

    EXPECT_EQ(m.prefs.escritas, std::vector<std::string>{"numero_ejecuciones"});
    EXPECT_EQ(PlayerPrefsController::DameNumeroEjecuciones(), 2);
    EXPECT_TRUE(m.e.log.saw("ejecuciones 2"));
    EXPECT_FLOAT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), 4.5f);

    // One track all along, never restarted; a newcomer gave the survivor the stored volume.
    m.frame();
    ASSERT_EQ(m.s().findObjectsOfType<MusicPlayer>().size(), 1u);
    MusicPlayer& musica = *m.s().findObjectOfType<MusicPlayer>();
    EXPECT_TRUE(musica.audioSource->isPlaying());
    EXPECT_FLOAT_EQ(musica.audioSource->volume, 0.7f);
    EXPECT_EQ(reproduccionesMusica(m), 1);
}

TEST(ComprobadorEjecuciones, StoredValuesOutOfRangeStillOpenEveryScreen) {
    EscenasMenu m;
    m.prefs.setInt("gdpr_respuesta", 9);
    m.prefs.setInt("numero_ejecuciones", INT32_MAX - 1);
    m.prefs.setInt("dificultad_actual", 7);
    m.prefs.setFloat("music_volume", -3.0f);
    m.prefs.setFloat("fx_volume", 12.0f);
    for (const char* escena : {escenas::kInicio, escenas::kSelectorDificultad, escenas::kSettings,
                               escenas::kGDPR, escenas::kInicio}) {
        m.carga(escena);
        m.frame();
        EXPECT_EQ(m.activa(), escena);
    }
    EXPECT_TRUE(m.e.log.saw("ejecuciones " + std::to_string(INT32_MAX)));
}

TEST(BackKey, QuitsFromTheMainMenuDoesNothingOnTheSelectorAndConsentAndLeavesSettingsUnsaved) {
    struct Caso {
        const char* escena;
        const char* despues;
        int salidas;
    } casos[] = {
        {escenas::kInicio, escenas::kInicio, 1},
        {escenas::kSelectorDificultad, escenas::kSelectorDificultad, 0},
        {escenas::kGDPR, escenas::kGDPR, 0},
        {escenas::kSettings, escenas::kInicio, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.escena);
        EscenasMenu m;
        m.prefs.setInt("gdpr_respuesta", 1);
        m.prefs.setInt("numero_ejecuciones", 3);
        m.carga(c.escena);
        m.prefs.escritas.clear();
        m.atras();
        m.frame();
        EXPECT_EQ(m.activa(), c.despues);
        EXPECT_EQ(m.os.quitCount, c.salidas);
        EXPECT_EQ(m.s().quitRequested(), c.salidas > 0);
        // Leaving the settings stores nothing: only the menu's own count is written.
        const std::vector<std::string> escritas =
            c.despues == std::string(escenas::kInicio) && c.salidas == 0
                ? std::vector<std::string>{"numero_ejecuciones"}
                : std::vector<std::string>{};
        EXPECT_EQ(m.prefs.escritas, escritas);
    }
}

/// A system whose application cannot end itself, as a browser's tab.
class SistemaSinSalida : public engine::RecordingOperatingSystem {
  public:
    using RecordingOperatingSystem::RecordingOperatingSystem;
    bool canQuit() const override { return false; }
};

TEST(Inicio, OffersQuitOnlyWhereTheApplicationCanEndItself) {
    for (const bool puedeSalir : {true, false}) {
        SCOPED_TRACE(puedeSalir ? "a system that can quit" : "a browser's tab");
        EscenasMenu m;
        SistemaSinSalida sinSalida{&m.e.trace};
        if (!puedeSalir)
            m.e.services.os = &sinSalida;
        m.prefs.setInt("gdpr_respuesta", 1);
        m.carga(escenas::kInicio);
        EXPECT_EQ(m.s().find("BotonSalir") != nullptr, puedeSalir);
        EXPECT_NE(m.s().find("BotonSettings"), nullptr);
    }
}

}  // namespace
}  // namespace volandra
