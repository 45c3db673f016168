// The help scene's skip button, clicked in the help scene as its builder makes it.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/core/EscenaPrueba.h"
#include "game/core/PlayerPrefsController.h"
#include "game/menus/DontShowHelpScript.h"
#include "game/scenes/GameScenes.h"

namespace volandra {
namespace {

/// "Ayuda" loaded through the registry; the skip button is clicked, as a scripted click does,
/// on the first frame whose time since the load reaches `momento` (never when negative).
struct Salto {
    prueba::EscenaPrueba e;
    double momento;
    bool pulsado = false;

    explicit Salto(double momento) : momento(momento) {
        engine::Scene& s = e.s();
        s.system<engine::Input>().setSource(
            std::make_shared<prueba::EntradaFuncion>([this](engine::Input&, engine::Scene& s) {
                if (pulsado || this->momento < 0.0 || s.time().timeSinceLevelLoad < this->momento)
                    return;
                if (engine::GameObject* boton = s.find("BotonSkip"))
                    pulsado = boton->getComponent<engine::Button>()->click();
            }));
        registerGameScenes(s.sceneManager());
        s.sceneManager().loadScene("Ayuda");
    }
    /// Frames of 0.02 s up to the click's frame (at most the lesson's 15 s and a little), and
    /// one more for the load it asked for.
    void juega() {
        for (int n = 0; !pulsado && n < 760; ++n)
            e.frames(1, 0.02);
        e.frames(1, 0.02);
    }
    const std::string& escena() { return e.s().sceneManager().activeSceneName(); }
};

TEST(DontShowHelpScript, SkipStoresTheFlagAndStartsAMatch) {
    // 15.01: the frame on which the lesson would reload itself; the click wins and one scene
    // loads.
    for (double momento : {0.5, 3.0, 15.01}) {
        Salto salto(momento);
        EXPECT_EQ(PlayerPrefsController::GetSkipHelp(), 0);
        const std::uint64_t cargas = salto.e.s().sceneManager().loadCount();
        salto.juega();
        ASSERT_TRUE(salto.pulsado) << momento;
        EXPECT_EQ(salto.escena(), "Juego") << momento;
        EXPECT_EQ(salto.e.s().sceneManager().loadCount(), cargas + 2) << "the help, then the match";
        EXPECT_EQ(salto.e.prefs.getInt("skip_help"), 1) << momento;
    }
}

TEST(DontShowHelpScript, WithoutAClickTheLessonReloadsAndTheFlagStays) {
    Salto salto(-1.0);
    salto.juega();
    EXPECT_EQ(salto.escena(), "Ayuda");
    EXPECT_GT(salto.e.s().sceneManager().loadCount(), 1u);
    EXPECT_EQ(PlayerPrefsController::GetSkipHelp(), 0);
}

}  // namespace
}  // namespace volandra
