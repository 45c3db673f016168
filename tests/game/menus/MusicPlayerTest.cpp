#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "game/assets/SoundBank.h"
#include "game/core/EscenaPrueba.h"
#include "game/menus/MusicPlayer.h"

namespace volandra {
namespace {

using prueba::EscenaPrueba;

/// Builds a music object as the scenes do: the looping source first, then the player. The
/// source does not start by itself: the main menu's run counter and the match controller start
/// it, so a newcomer that is thrown away never sounds.
MusicPlayer& creaMusica(engine::Scene& s) {
    engine::GameObject& objeto = s.createObject("Musica");
    auto& fuente = objeto.addComponent<engine::AudioSource>();
    fuente.clip = assets::clip(assets::Sonido::Musica);
    fuente.loop = true;
    return objeto.addComponent<MusicPlayer>();
}

/// Two scenes that each hold a music object.
struct DosEscenas {
    EscenaPrueba e;
    DosEscenas() {
        for (const char* nombre : {"A", "B"})
            e.s().sceneManager().registerScene(nombre, [](engine::Scene& s) { creaMusica(s); });
    }
    void carga(const char* nombre) {
        e.s().sceneManager().loadScene(nombre);
        e.frames(1, 0.1);
    }
    std::vector<std::string> sucesosMusica() const {
        std::vector<std::string> vistos;
        for (const auto& event : e.trace.eventsOf("sound"))
            if (event.value("clip", "") == "musica")
                vistos.push_back(event.value("event", ""));
        return vistos;
    }
};

TEST(MusicPlayer, OneTrackSurvivesSceneLoadsWithoutRestartingAndTakesTheStoredVolume) {
    DosEscenas d;
    d.e.prefs.setInt("numero_ejecuciones", 3);
    d.e.prefs.setFloat("music_volume", 0.4f);
    d.carga("A");
    ASSERT_EQ(d.e.s().findObjectsOfType<MusicPlayer>().size(), 1u);
    MusicPlayer* superviviente = d.e.s().findObjectOfType<MusicPlayer>();
    superviviente->audioSource->play();
    EXPECT_FLOAT_EQ(superviviente->audioSource->volume, 0.4f);

    d.e.prefs.setFloat("music_volume", 0.9f);
    d.carga("B");
    d.e.frames(1, 0.1);  // the newcomer goes at the end of its first frame
    d.carga("A");
    d.e.frames(1, 0.1);
    const auto musicas = d.e.s().findObjectsOfType<MusicPlayer>();
    ASSERT_EQ(musicas.size(), 1u);
    EXPECT_EQ(musicas[0], superviviente);
    EXPECT_TRUE(superviviente->audioSource->isPlaying());
    EXPECT_FLOAT_EQ(superviviente->audioSource->volume, 0.9f);
    const auto sucesos = d.sucesosMusica();
    EXPECT_EQ(std::count(sucesos.begin(), sucesos.end(), "start"), 1) << "never restarted";
    EXPECT_EQ(std::count(sucesos.begin(), sucesos.end(), "stop"), 0);

    superviviente->SetVolume(0.25f);  // the settings screen's preview
    const auto sonidos = d.e.trace.eventsOf("sound");
    EXPECT_EQ(sonidos.back().value("event", ""), "volume");
    EXPECT_FLOAT_EQ(sonidos.back().value("volume", -1.0f), 0.25f);
}

TEST(MusicPlayer, IsSilentOnTheFirstRunUntilALaterSceneSetsTheStoredVolume) {
    DosEscenas d;
    d.e.prefs.setFloat("music_volume", 0.7f);  // the first-run default, run counter still 0
    d.carga("A");
    MusicPlayer* musica = d.e.s().findObjectOfType<MusicPlayer>();
    musica->audioSource->play();
    EXPECT_TRUE(musica->audioSource->isPlaying());
    EXPECT_FLOAT_EQ(musica->audioSource->volume, 0.0f);

    d.e.prefs.setInt("numero_ejecuciones", 1);
    d.carga("B");
    EXPECT_FLOAT_EQ(musica->audioSource->volume, 0.7f);
}

}  // namespace
}  // namespace volandra
