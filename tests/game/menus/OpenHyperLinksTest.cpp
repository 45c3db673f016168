// Taps on a rich-text label's links: laid out by the null renderer, tapped through the ui.

#include "game/menus/OpenHyperLinks.h"

#include <gtest/gtest.h>

#include "engine/render/NullRenderer.h"
#include "engine/ui/UiOverlay.h"
#include "engine/ui/UiSystem.h"
#include "game/menus/EscenasMenu.h"

namespace volandra {
namespace {

using prueba::EntradaFuncion;
using prueba::EscenasMenu;

// The label's three links get one tap each, then the plain text gets one. Only the first may add
// an open_url event, so the count has to stay at 1 through the other three taps.
TEST(OpenHyperLinks, ATapOnAWebLinkOpensItAndAnythingElseOpensNothing) {
    EscenasMenu m;
    // A negative x means that no tap is waiting; the input source below puts it back once a tap is
    // over.
    engine::Vec2 toque{-1.0f};
    bool pulsado = false;
    m.s().system<engine::Input>().setSource(
        std::make_shared<EntradaFuncion>([&](engine::Input& input, engine::Scene&) {
            if (toque.x < 0.0f)
                return;
            // A tap takes two frames: the first presses at toque, the second releases and clears
            // toque, so later frames do nothing until another point is set.
            if (!pulsado) {
                input.pressPointer(toque);
                pulsado = true;
            } else {
                input.releasePointer();
                toque = engine::Vec2(-1.0f);
                pulsado = false;
            }
        }));
    m.s().system<engine::UiSystem>();
    engine::GameObject& canvas = m.e.canvas();
    engine::GameObject& objeto = m.s().createObject("Enlaces", &canvas.transform());
    auto& etiqueta = objeto.addComponent<engine::Text>();
    etiqueta.richText = true;
    etiqueta.raycastTarget = true;
    etiqueta.size = {1000.0f, 100.0f};
    etiqueta.fontSize = 40.0f;
    etiqueta.text =
        "Go <link=\"https://example.org/page\">here</link> or <link=\"file:///etc/passwd\">there"
        "</link> or <link=\"javascript:alert(1)\">elsewhere</link>";
    objeto.addComponent<OpenHyperLinks>();
    objeto.transform().setPosition({540.0f, 960.0f, 0.0f});
    m.frame();
    // The link areas come from laying out the text, so a render has to precede any use of them.
    // The count is asserted because centro indexes the list unchecked.
    engine::NullRenderer renderer(std::make_unique<engine::UiOverlay>());
    renderer.render(m.s());
    ASSERT_EQ(etiqueta.linkAreas.size(), 3u);

    // Two frames, one for the press and one for the release; after a single frame the tap would
    // still be half done.
    auto toca = [&](engine::Vec2 punto) {
        toque = punto;
        m.frame();
        m.frame();
    };
    auto centro = [&](int i) {
        return etiqueta.linkAreas[i].bottomLeft + etiqueta.linkAreas[i].size * 0.5f;
    };
    toca(centro(0));
    ASSERT_EQ(m.e.trace.eventsOf("open_url").size(), 1u);
    EXPECT_EQ(m.e.trace.eventsOf("open_url")[0].value("url", ""), "https://example.org/page");

    // The log lines checked below show that these two taps did reach their links and were refused,
    // which the unchanged event count alone could not tell from a miss.
    toca(centro(1));
    toca(centro(2));
    toca({etiqueta.linkAreas[0].bottomLeft.x - 40.0f, centro(0).y});  // "Go", outside any link
    EXPECT_EQ(m.e.trace.eventsOf("open_url").size(), 1u);
    EXPECT_TRUE(m.e.log.saw("link not opened, not a web address: file:///etc/passwd"));
    EXPECT_TRUE(m.e.log.saw("link not opened, not a web address: javascript:alert(1)"));
}

TEST(OpenHyperLinks, OnlyHttpAndHttpsAddressesAreWebAddresses) {
    struct Caso {
        const char* direccion;
        bool web;
    } casos[] = {{"https://example.org", true},
                 {"HTTP://EXAMPLE.ORG/a", true},
                 {"http://", false},
                 {"https:/example.org", false},
                 {"mailto:a@b.c", false},
                 {"ftp://example.org", false},
                 {"", false},
                 {"https://example.org/\nX", false},
                 {"-https://x", false},
                 {" https://example.org", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(esDireccionWeb(c.direccion), c.web) << c.direccion;
}

}  // namespace
}  // namespace volandra
