// The settings screen on the game's "Settings" scene: what it shows, the music's preview, save
// and exit, defaults.

#include "game/menus/OptionsController.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "game/menus/EscenasMenu.h"
#include "game/menus/MusicPlayer.h"

namespace volandra {
namespace {

using prueba::EscenasMenu;

/// Settings opened from the main menu of a player past the first run, with `dificultad`,
/// `musica` and `efectos` stored.
struct Ajustes {
    EscenasMenu m;
    // Goes through the main menu first, so the music is already playing when the settings open.
    // The values are stored before either load because the scenes read them as they start.
    explicit Ajustes(int dificultad = 1, float musica = 0.4f, float efectos = 0.6f) {
        m.prefs.setInt("gdpr_respuesta", 1);
        // Any count past the first run will do: with the counter at 0 the music object starts
        // silent instead of at the stored volume.
        m.prefs.setInt("numero_ejecuciones", 4);
        m.prefs.setInt("dificultad_actual", dificultad);
        m.prefs.setFloat("music_volume", musica);
        m.prefs.setFloat("fx_volume", efectos);
        m.carga(escenas::kInicio);
        m.carga(escenas::kSettings);
        m.frame();
        // Drops the setup's own writes and the run count that the menu stored, leaving only what a
        // test causes.
        m.prefs.escritas.clear();
    }
    engine::Slider& slider(const char* nombre) { return m.llamado<engine::Slider>(nombre); }
    std::string etiqueta() { return m.llamado<engine::Text>("TextoDificultad").text; }
    float volumenMusica() { return m.s().findObjectOfType<MusicPlayer>()->audioSource->volume; }
};

// The second row stores values beyond both ends: difficulty 7 shows as 2, music -3 as 0 and
// effects 12 as 1. The empty write list shows that the clamped values are not stored back.
TEST(OptionsController, ShowsTheStoredValuesClampedToTheSliders) {
    struct Caso {
        int dificultad;
        float musica, efectos;
        float enMusica, enEfectos, enDificultad;
        const char* etiqueta;
    } casos[] = {
        {1, 0.4f, 0.6f, 0.4f, 0.6f, 1.0f, "Medium"},
        {7, -3.0f, 12.0f, 0.0f, 1.0f, 2.0f, "Hard"},
        {-4, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "Easy"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dificultad);
        Ajustes a(c.dificultad, c.musica, c.efectos);
        EXPECT_FLOAT_EQ(a.slider("SliderMusica").value(), c.enMusica);
        EXPECT_FLOAT_EQ(a.slider("SliderEfectos").value(), c.enEfectos);
        EXPECT_FLOAT_EQ(a.slider("SliderDificultad").value(), c.enDificultad);
        EXPECT_EQ(a.etiqueta(), c.etiqueta);
        EXPECT_TRUE(a.m.prefs.escritas.empty()) << "showing stores nothing";
    }
}

// The frame after each setValue is needed for the music to take up the slider's value. Moving the
// effects slider to 0.1 must leave the music at 0.9, and neither move may reach the preferences.
TEST(OptionsController, TheMusicFollowsItsSliderAndTheEffectsSliderHasNoPreview) {
    Ajustes a;
    EXPECT_FLOAT_EQ(a.volumenMusica(), 0.4f);
    a.slider("SliderMusica").setValue(0.9f);
    a.m.frame();
    EXPECT_FLOAT_EQ(a.volumenMusica(), 0.9f);
    a.slider("SliderEfectos").setValue(0.1f);
    a.m.frame();
    EXPECT_FLOAT_EQ(a.volumenMusica(), 0.9f);
    EXPECT_TRUE(a.m.prefs.escritas.empty());
    // Back without saving: the stored volume stays, the music keeps the previewed one.
    a.m.atras();
    // Gives the load that the back key asked for a frame to happen in before the active scene is
    // read.
    a.m.frame();
    EXPECT_EQ(a.m.activa(), escenas::kInicio);
    EXPECT_FLOAT_EQ(PlayerPrefsController::GetMusicVolume(), 0.4f);
}

// The row with 1.5 separates the two rules: the label already says "Hard", while saving cuts the
// fraction off and stores 1, which is "Medium".
TEST(OptionsController, TheLabelNamesTheSliderValueAndSavingTruncatesIt) {
    struct Caso {
        float valor;
        const char* etiqueta;
        int guardada;
    } casos[] = {{0.0f, "Easy", 0}, {1.0f, "Medium", 1}, {2.0f, "Hard", 2}, {1.5f, "Hard", 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        Ajustes a;
        engine::Slider& dificultad = a.slider("SliderDificultad");
        // With whole numbers on, the slider would move 1.5 to a whole value and the label and the
        // saved number could no longer differ.
        dificultad.wholeNumbers = false;  // a slider that allowed values between the steps
        dificultad.setValue(c.valor);
        a.m.frame();
        EXPECT_EQ(a.etiqueta(), c.etiqueta);
        // A scale other than 1.0 makes the reset visible: leaving through the save button has to
        // bring it back to 1.0.
        a.m.s().time().timeScale = 0.5;
        a.m.pulsa("BotonGuardar");
        EXPECT_EQ(PlayerPrefsController::GetDificultad(), c.guardada);
        EXPECT_TRUE(a.m.e.log.saw("Dificultad actual " + std::to_string(c.guardada)));
        EXPECT_EQ(a.m.activa(), escenas::kInicio);
        EXPECT_DOUBLE_EQ(a.m.s().time().timeScale, 1.0);
    }
}

TEST(OptionsController, SaveAndExitStoresTheThreeValuesInOrder) {
    Ajustes a;
    a.slider("SliderMusica").setValue(0.25f);
    a.slider("SliderEfectos").setValue(0.75f);
    // The slider itself turns 1.7 into 2 before saving; truncating an unrounded 1.7 would have
    // stored 1.
    a.slider("SliderDificultad").setValue(1.7f);  // a drag lands on the nearest whole value
    a.m.pulsa("BotonGuardar");
    // The first three keys come from the save. The last is the run count, written by the main menu
    // that pulsa's frame loads, so its place at the end shows that the save came before the load.
    EXPECT_EQ(a.m.prefs.escritas,
              (std::vector<std::string>{"music_volume", "fx_volume", "dificultad_actual",
                                        "numero_ejecuciones"}));
    EXPECT_FLOAT_EQ(PlayerPrefsController::GetMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(PlayerPrefsController::GetFXVolume(), 0.75f);
    EXPECT_EQ(PlayerPrefsController::GetDificultad(), 2);
}

// The stored 2, 0.2 and 0.3 all differ from the defaults 0, 0.7 and 0.7, so every slider has to
// move for the test to pass.
TEST(OptionsController, DefaultsGoOnTheSlidersOnlyAndTheMusicTakesThemNextFrame) {
    Ajustes a(2, 0.2f, 0.3f);
    a.m.pulsa("BotonDefaults");
    EXPECT_TRUE(a.m.e.log.saw("llamada a defaults"));
    EXPECT_FLOAT_EQ(a.slider("SliderMusica").value(), 0.7f);
    EXPECT_FLOAT_EQ(a.slider("SliderEfectos").value(), 0.7f);
    EXPECT_FLOAT_EQ(a.slider("SliderDificultad").value(), 0.0f);
    EXPECT_EQ(a.etiqueta(), "Easy");
    // pulsa has already run the frame in which the music picks up the new slider value.
    EXPECT_FLOAT_EQ(a.volumenMusica(), 0.7f);
    EXPECT_TRUE(a.m.prefs.escritas.empty());
    // Leaves without saving, so the preferences must still hold the values given to Ajustes above,
    // not the defaults shown on the sliders.
    a.m.atras();
    EXPECT_FLOAT_EQ(PlayerPrefsController::GetMusicVolume(), 0.2f);
    EXPECT_FLOAT_EQ(PlayerPrefsController::GetFXVolume(), 0.3f);
    EXPECT_EQ(PlayerPrefsController::GetDificultad(), 2);
}

}  // namespace
}  // namespace volandra
