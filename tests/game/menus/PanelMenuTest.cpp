// The screens around the match on every shape of screen from 4:3 to 20:9, upright and on its
// side: each title, text and control stands on its translucent panel (the lines that belong
// under the panel excepted), inside the screen, and apart from the others, measured on the
// texts' real layouts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EscenasMenu.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/LabelLayouts.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LabelPlacement.h"

namespace volandra {
namespace {

struct Caja {
    std::string nombre;
    engine::Vec2 esquina, tamano;
    bool cruza(const Caja& otra) const {
        return esquina.x < otra.esquina.x + otra.tamano.x &&
               otra.esquina.x < esquina.x + tamano.x &&
               esquina.y < otra.esquina.y + otra.tamano.y && otra.esquina.y < esquina.y + tamano.y;
    }
    bool dentroDe(const Caja& otra) const {
        return esquina.x >= otra.esquina.x - 0.5f && esquina.y >= otra.esquina.y - 0.5f &&
               esquina.x + tamano.x <= otra.esquina.x + otra.tamano.x + 0.5f &&
               esquina.y + tamano.y <= otra.esquina.y + otra.tamano.y + 0.5f;
    }
};

Caja cajaDe(const engine::Widget& w) {
    const engine::Vec3 escala = w.transform().lossyScale();
    return {w.gameObject().name(), w.bottomLeft(), w.size * engine::Vec2(escala.x, escala.y)};
}

bool empiezaPor(const std::string& nombre, const char* prefijo) {
    return nombre.rfind(prefijo, 0) == 0;
}

struct Pantalla {
    int ancho, alto;
};
// 4:3, 16:9 and 20:9, on their side and upright, and the phone's 9:16 and 9:20.
const Pantalla kPantallas[] = {{960, 720}, {1280, 720}, {1600, 720}, {720, 960},
                               {540, 960}, {720, 1600}, {1080, 2400}};

/// What the screen's scene shows, measured: the panels, and every text (its glyphs' block) and
/// control (its face) but the buttons' captions, which keep to their buttons.
struct Medida {
    std::vector<Caja> paneles, piezas;
};

Medida mide(engine::Scene& s, engine::LabelLayouts& maquetas) {
    Medida m;
    for (engine::Image* imagen : s.findObjectsOfType<engine::Image>())
        if (empiezaPor(imagen->gameObject().name(), "FondoPanel") && imagen->size.y > 0.0f)
            m.paneles.push_back(cajaDe(*imagen));
    for (engine::Widget* w : s.findObjectsOfType<engine::Widget>()) {
        if (dynamic_cast<engine::Image*>(w))
            continue;
        const engine::Transform* padre = w->transform().parent();
        if (padre && (padre->gameObject().getComponent<engine::Button>() ||
                      padre->gameObject().getComponent<engine::InputField>()))
            continue;
        if (auto* texto = dynamic_cast<engine::Text*>(w)) {
            if (texto->text.empty())
                continue;
            // The inked block: the layout's own width, placed in its box as the label aligns.
            const auto sitio = engine::placeLabel(maquetas, *texto);
            const float tinta = sitio.entry->layout.size.x;
            float izquierda = sitio.bottomLeft.x;
            if (texto->alignment == engine::TextAlignment::Center)
                izquierda += (sitio.size.x - tinta) * 0.5f;
            else if (texto->alignment == engine::TextAlignment::Right)
                izquierda += sitio.size.x - tinta;
            m.piezas.push_back({texto->gameObject().name(),
                                {izquierda, sitio.bottomLeft.y},
                                {tinta, sitio.size.y}});
        } else {
            m.piezas.push_back(cajaDe(*w));
        }
    }
    return m;
}

TEST(MenuLayout, EveryTextAndControlStandsOnItsPanelApartFromTheOthersOnEveryShape) {
    engine::FontLibrary fuentes;
    engine::LabelLayouts maquetas(fuentes);
    struct Escena {
        const char* nombre;
        // Pieces that stand on the table below the panels.
        std::vector<const char*> fuera;
    } escenas[] = {
        {escenas::kInicio, {"EnlacePagina"}},
        {escenas::kSelectorDificultad, {}},
        {escenas::kSettings, {}},
        {escenas::kGDPR, {}},
    };
    for (const Escena& escena : escenas) {
        prueba::EscenasMenu m;
        m.prefs.setInt("gdpr_respuesta", 1);  // the menu stays: no consent question
        m.prefs.setInt("numero_ejecuciones", 1);
        m.s().screen().width = 540;
        m.s().screen().height = 960;
        m.carga(escena.nombre);
        ASSERT_EQ(m.activa(), escena.nombre);
        for (const Pantalla& p : kPantallas) {
            SCOPED_TRACE(std::string(escena.nombre) + " " + std::to_string(p.ancho) + "x" +
                         std::to_string(p.alto));
            m.s().screen().width = p.ancho;
            m.s().screen().height = p.alto;
            m.frame();
            m.frame();
            const Medida medida = mide(m.s(), maquetas);
            ASSERT_EQ(medida.paneles.size(), 1u);
            const Caja& panel = medida.paneles.front();
            const Caja pantalla{
                "screen", {0.0f, 0.0f}, {static_cast<float>(p.ancho), static_cast<float>(p.alto)}};
            EXPECT_TRUE(panel.dentroDe(pantalla));
            for (const Caja& pieza : medida.piezas) {
                bool debajo = false;
                for (const char* nombre : escena.fuera)
                    debajo = debajo || pieza.nombre == nombre;
                EXPECT_TRUE(pieza.dentroDe(pantalla)) << pieza.nombre;
                if (!debajo) {
                    EXPECT_TRUE(pieza.dentroDe(panel)) << pieza.nombre << " off the panel";
                }
            }
            for (std::size_t i = 0; i < medida.piezas.size(); ++i)
                for (std::size_t j = i + 1; j < medida.piezas.size(); ++j)
                    EXPECT_FALSE(medida.piezas[i].cruza(medida.piezas[j]))
                        << medida.piezas[i].nombre << " meets " << medida.piezas[j].nombre;
        }
    }
}

TEST(MenuLayout, TheGameOverScreensRunAndFullTableStandOnItsPanelsOnEveryShape) {
    engine::FontLibrary fuentes;
    engine::LabelLayouts maquetas(fuentes);
    prueba::EscenasMenu m;
    m.prefs.setInt("gdpr_respuesta", 1);
    m.s().screen().width = 540;
    m.s().screen().height = 960;
    m.carga(escenas::kGameOver);
    ASSERT_EQ(m.activa(), escenas::kGameOver);
    // A full table and the own row under it, as the longest answers fill them.
    std::string indices, nombres, puntuaciones;
    for (int fila = 1; fila <= 10; ++fila) {
        indices += std::to_string(fila) + "\n";
        nombres += "WWWWWWWWWWWW\n";
        puntuaciones += "999999\n";
    }
    m.llamado<engine::Text>("TextoIndices").text = indices;
    m.llamado<engine::Text>("TextoNombres").text = nombres;
    m.llamado<engine::Text>("TextoPuntuaciones").text = puntuaciones;
    m.llamado<engine::Image>("FilaPosicion").gameObject().setActive(true);
    m.llamado<engine::Text>("TextoIndicePropio").text = "1234";
    m.llamado<engine::Text>("TextoNombrePropio").text = "WWWWWWWWWWWW";
    m.llamado<engine::Text>("TextoPuntuacionPropia").text = "999999";
    for (const Pantalla& p : kPantallas) {
        SCOPED_TRACE(std::to_string(p.ancho) + "x" + std::to_string(p.alto));
        m.s().screen().width = p.ancho;
        m.s().screen().height = p.alto;
        m.frame();
        m.frame();
        const bool apaisado = p.ancho > p.alto;
        const Medida medida = mide(m.s(), maquetas);
        ASSERT_EQ(medida.paneles.size(), apaisado ? 2u : 1u);
        const Caja pantalla{
            "screen", {0.0f, 0.0f}, {static_cast<float>(p.ancho), static_cast<float>(p.alto)}};
        for (const Caja& panel : medida.paneles)
            EXPECT_TRUE(panel.dentroDe(pantalla)) << panel.nombre;
        for (const Caja& pieza : medida.piezas) {
            EXPECT_TRUE(pieza.dentroDe(pantalla)) << pieza.nombre;
            // Upright, the ways out stand on the table under the panel.
            const bool salida = pieza.nombre == "BotonJugar" || pieza.nombre == "BotonMenu" ||
                                pieza.nombre == "BotonCompartir";
            if (apaisado || !salida) {
                bool enPanel = false;
                for (const Caja& panel : medida.paneles)
                    enPanel = enPanel || pieza.dentroDe(panel);
                EXPECT_TRUE(enPanel) << pieza.nombre << " off the panels";
            }
        }
        // The own row's cells lie on its band and the table's columns beside one another.
        for (std::size_t i = 0; i < medida.piezas.size(); ++i)
            for (std::size_t j = i + 1; j < medida.piezas.size(); ++j) {
                const Caja& a = medida.piezas[i];
                const Caja& b = medida.piezas[j];
                if (a.nombre == "FilaPosicion" || b.nombre == "FilaPosicion")
                    continue;
                EXPECT_FALSE(a.cruza(b)) << a.nombre << " meets " << b.nombre;
            }
    }
}

}  // namespace
}  // namespace volandra
