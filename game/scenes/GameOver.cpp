// The game-over scene "GameOver": the run's score and the best one, the name field with its
// reset button, the send button, the online table of the stored difficulty with the player's
// own row, and the restart, menu and share buttons. The match's music object stays silent here:
// the screen plays a loop of its own. It looks as the menus do: the turning table behind,
// translucent panels under the run and the table, the menus' colours, type and buttons.
//
// Laid out twice, for a portrait phone (1080 x 1920) and for a landscape screen (1920 x 1080):
// every control is anchored at the screen's centre with an offset in the layout's pixels, and
// the screen's shape picks the layout (the canvas then scales it whole to the window).

#include <string>
#include <vector>

#include "common/PlayerName.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/assets/SoundBank.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/ShareLink.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/PiezasMenu.h"
#include "game/scores/ControladorBotones.h"
#include "game/scores/EnvioDatos.h"
#include "game/scores/MaximumScore.h"
#include "game/scores/MusicaGameOver.h"
#include "game/scores/ResetButton.h"
#include "game/scores/ScoreFinal.h"

namespace volandra {

namespace {

/// Where a control stands in each layout: its offset from the screen's centre and its size,
/// in the layout's pixels.
struct Sitio {
    engine::Vec2 offset;
    engine::Vec2 size;
};

/// Switches the screen between its portrait and landscape layouts when the screen's shape
/// changes (a phone turned, a window resized).
class DisposicionGameOver : public engine::Component {
  public:
    engine::Canvas* canvas = nullptr;
    struct Control {
        engine::Widget* widget;
        Sitio vertical;
        Sitio apaisado;
    };
    std::vector<Control> controles;

    // From the first frame on: the controls are all made by then.
    void start() override { aplica(); }
    void update() override { aplica(); }

  private:
    void aplica() {
        const engine::Screen& pantalla = scene().screen();
        const bool apaisado = pantalla.width > pantalla.height;
        if (aplicado_ && apaisado == apaisado_)
            return;
        aplicado_ = true;
        apaisado_ = apaisado;
        if (canvas) {
            canvas->referenceResolution =
                apaisado ? engine::Vec2(1920.0f, 1080.0f) : engine::Vec2(1080.0f, 1920.0f);
        }
        for (const Control& control : controles) {
            const Sitio& sitio = apaisado ? control.apaisado : control.vertical;
            control.widget->anchorOffset = sitio.offset;
            control.widget->size = sitio.size;
        }
        if (canvas)
            canvas->fitScreen();
    }
    bool aplicado_ = false;
    bool apaisado_ = false;
};

/// Builds the objects of the screen and records where each control stands in both layouts.
class Constructor {
  public:
    Constructor(engine::Scene& scene, engine::Transform& raiz, DisposicionGameOver& disposicion)
        : scene_(scene), raiz_(raiz), disposicion_(disposicion) {}

    template <typename W>
    W& control(const char* nombre, engine::Transform* padre, Sitio vertical, Sitio apaisado) {
        engine::GameObject& objeto = scene_.createObject(nombre, padre ? padre : &raiz_);
        W& widget = objeto.addComponent<W>();
        widget.anchored = true;
        widget.anchor = {0.5f, 0.5f};
        widget.anchorOffset = vertical.offset;
        widget.size = vertical.size;
        disposicion_.controles.push_back({&widget, vertical, apaisado});
        return widget;
    }

    /// A label; rich text ones keep their text when the screen blanks its plain labels.
    engine::Text& etiqueta(const char* nombre, engine::Transform* padre, Sitio vertical,
                           Sitio apaisado, float tamano, bool rico, const std::string& texto = "",
                           engine::TextAlignment alineacion = engine::TextAlignment::Center) {
        auto& texto_ = control<engine::Text>(nombre, padre, vertical, apaisado);
        texto_.text = texto;
        texto_.fontSize = tamano;
        texto_.richText = rico;
        texto_.bold = rico;
        texto_.alignment = alineacion;
        return texto_;
    }

    /// A button with its caption (rich text, so that sending keeps it).
    engine::Button& boton(const char* nombre, Sitio vertical, Sitio apaisado,
                          const std::string& rotulo, engine::Vec4 color) {
        auto& b = control<engine::Button>(nombre, nullptr, vertical, apaisado);
        b.color = color;
        engine::GameObject& caption =
            scene_.createObject(std::string(nombre) + "Texto", &b.transform());
        auto& texto = caption.addComponent<engine::Text>();
        texto.text = rotulo;
        // The menus' buttons: a caption 0.4 of the button's height, dark on the face.
        texto.fontSize = 0.4f * vertical.size.y;
        texto.bold = true;
        texto.richText = true;
        texto.color = menu::kTinta;
        texto.size = vertical.size;
        return b;
    }

  private:
    engine::Scene& scene_;
    engine::Transform& raiz_;
    DisposicionGameOver& disposicion_;
};

// The table: rows of kAltoFila layout pixels, the columns' left edges and widths.
constexpr float kAltoFila = 50.0f;
constexpr float kAltoTabla = kAltoFila * (EnvioDatos::kFilasMostradas + 1);

}  // namespace

void construyeGameOver(engine::Scene& scene) {
    // The menus' turning table behind the end screen too.
    menu::creaCamaraConMesa(scene);
    engine::GameObject& canvasObjeto = scene.createObject("Canvas");
    canvasObjeto.setTag("canvas");
    auto& canvas = canvasObjeto.addComponent<engine::Canvas>();
    canvas.referenceResolution = {1080.0f, 1920.0f};
    engine::Transform& raiz = canvasObjeto.transform();
    auto& disposicion =
        scene.createObject("DisposicionGameOver").addComponent<DisposicionGameOver>();
    disposicion.canvas = &canvas;
    Constructor c(scene, raiz, disposicion);

    // The panels first, so that they draw under everything. Upright, one from the title to the
    // own row (the ways out stand on the table below it) and the second has no size; on its
    // side, one under each column.
    auto& panelPartida = c.control<engine::Image>("FondoPanel", nullptr, {{0, 180}, {1020, 1530}},
                                                  {{-485, 47}, {930, 960}});
    auto& panelTabla = c.control<engine::Image>("FondoPanelTabla", nullptr, {{0, 180}, {0, 0}},
                                                {{485, 47}, {930, 960}});
    for (engine::Image* panel : {&panelPartida, &panelTabla}) {
        panel->color = menu::kColorPanelDenso;
        panel->cornerRadius = 48.0f;
    }

    // Left column (landscape) / top half (portrait): the run.
    c.etiqueta("Titulo", nullptr, {{0, 840}, {1000, 150}}, {{-480, 445}, {900, 130}}, 120.0f, true,
               "GAME OVER");
    engine::Text& puntuacion = c.etiqueta("TextoPuntuacionFinal", nullptr, {{0, 715}, {1000, 100}},
                                          {{-480, 325}, {900, 100}}, 76.0f, true);
    puntuacion.color = menu::kAmarillo;
    auto& scoreFinal = puntuacion.gameObject().addComponent<ScoreFinal>();
    // The run's goals and shots under its score (rich text: sending keeps it).
    engine::Text& resumen = c.etiqueta("TextoResumenPartida", nullptr, {{0, 630}, {1000, 70}},
                                       {{-480, 250}, {900, 60}}, 46.0f, true);
    scoreFinal.resumenPartida = &resumen;
    engine::Text& maxima = c.etiqueta("TextoPuntuacionMaxima", nullptr, {{0, 560}, {1000, 70}},
                                      {{-480, 185}, {900, 60}}, 48.0f, true);
    maxima.color = menu::kTextoSecundario;
    maxima.gameObject().addComponent<MaximumScore>();

    // The name (as long as the server takes) and its reset button, then the send button.
    auto& campo = c.control<engine::InputField>("CampoNombre", nullptr, {{-110, 460}, {660, 110}},
                                                {{-590, 95}, {600, 100}});
    campo.characterLimit = static_cast<int>(EnvioDatos::kNombreMaximo);
    // It never takes what the score server refuses in a name (controls, bidi and zero-width
    // characters, a byte order mark): the one rule both keep.
    campo.accepts = [](char32_t c) { return PlayerName::refusal(c) == nullptr; };
    campo.color = {0.96f, 0.97f, 1.0f, 1.0f};
    // The field's face: a plain label, so that sending blanks it as it blanks the table.
    engine::Text& caraCampo =
        c.etiqueta("TextoCampoNombre", &campo.transform(), {{-110, 460}, {600, 110}},
                   {{-590, 95}, {550, 100}}, 56.0f, false, "", engine::TextAlignment::Left);
    caraCampo.color = menu::kTinta;
    campo.textComponent = &caraCampo;
    engine::Button& reset = c.boton("BotonReset", {{330, 460}, {200, 110}},
                                    {{-140, 95}, {220, 100}}, "Clear", menu::kBlanco);
    reset.gameObject().addComponent<ResetButton>();
    engine::Button& enviar = c.boton("BotonEnviar", {{0, 310}, {600, 130}},
                                     {{-480, -50}, {600, 120}}, "Send score", menu::kVerde);

    // Right column / bottom half: the table of the stored difficulty.
    engine::Text& titulo = c.etiqueta("TituloMarcadores", nullptr, {{0, 180}, {1000, 80}},
                                      {{470, 450}, {900, 80}}, 60.0f, true);
    titulo.color = menu::kAmarillo;
    using engine::TextAlignment;
    const float cabecera = 105.0f, cabeceraApaisada = 375.0f;
    c.etiqueta("CabeceraPosicion", nullptr, {{-400, cabecera}, {120, 60}},
               {{80, cabeceraApaisada}, {120, 60}}, 40.0f, true, "#", TextAlignment::Right);
    c.etiqueta("CabeceraNombre", nullptr, {{-60, cabecera}, {520, 60}},
               {{420, cabeceraApaisada}, {520, 60}}, 40.0f, true, "Name", TextAlignment::Left);
    c.etiqueta("CabeceraPuntuacion", nullptr, {{350, cabecera}, {240, 60}},
               {{800, cabeceraApaisada}, {240, 60}}, 40.0f, true, "Score", TextAlignment::Right);
    // The three columns hang from one top edge, so that their rows line up.
    const float tabla = cabecera - 40.0f - kAltoTabla * 0.5f;
    const float tablaApaisada = cabeceraApaisada - 40.0f - kAltoTabla * 0.5f;
    const auto columna = [&](const char* nombre, float x, float xApaisado, float ancho,
                             TextAlignment alineacion) -> engine::Text& {
        engine::Text& t = c.etiqueta(nombre, nullptr, {{x, tabla}, {ancho, kAltoTabla}},
                                     {{xApaisado, tablaApaisada}, {ancho, kAltoTabla}}, 42.0f,
                                     false, "", alineacion);
        t.verticalAlignment = engine::TextVerticalAlignment::Top;
        return t;
    };
    engine::Text& indices = columna("TextoIndices", -400, 80, 120, TextAlignment::Right);
    engine::Text& nombres = columna("TextoNombres", -60, 420, 520, TextAlignment::Left);
    engine::Text& puntuaciones = columna("TextoPuntuaciones", 350, 800, 240, TextAlignment::Right);

    // The player's own row under the table, hidden until the position answer comes.
    const float propia = tabla - kAltoTabla * 0.5f - 50.0f;
    const float propiaApaisada = tablaApaisada - kAltoTabla * 0.5f - 50.0f;
    auto& fila = c.control<engine::Image>("FilaPosicion", nullptr, {{-10, propia}, {960, 66}},
                                          {{470, propiaApaisada}, {880, 66}});
    fila.color = menu::kAmarillo;
    fila.color.a = 0.22f;
    fila.gameObject().setTag("posicion");
    const auto celda = [&](const char* nombre, float x, float xApaisado, float ancho,
                           TextAlignment alineacion) -> engine::Text& {
        engine::Text& t =
            c.etiqueta(nombre, &fila.transform(), {{x, propia}, {ancho, 60}},
                       {{xApaisado, propiaApaisada}, {ancho, 60}}, 42.0f, false, "", alineacion);
        t.color = menu::kAmarillo;
        return t;
    };
    engine::Text& indicePropio = celda("TextoIndicePropio", -400, 80, 120, TextAlignment::Right);
    engine::Text& nombrePropio = celda("TextoNombrePropio", -60, 420, 520, TextAlignment::Left);
    engine::Text& puntuacionPropia =
        celda("TextoPuntuacionPropia", 350, 800, 240, TextAlignment::Right);

    // The ways out: another match first and largest, then the menu and sharing under it.
    engine::Button& jugar = c.boton("BotonJugar", {{0, -690}, {640, 130}},
                                    {{-480, -215}, {640, 115}}, "Play again", menu::kAmarillo);
    engine::Button& menu = c.boton("BotonMenu", {{-250, -840}, {460, 120}},
                                   {{-710, -360}, {420, 110}}, "Menu", menu::kBlanco);
    engine::Button& compartir = c.boton("BotonCompartir", {{250, -840}, {460, 120}},
                                        {{-250, -360}, {420, 110}}, "Share", menu::kBlanco);
    compartir.gameObject().addComponent<ShareLink>();

    // The screen's own music, for the whole visit.
    engine::GameObject& musica = scene.createObject("MusicaGameOver");
    auto& fuente = musica.addComponent<engine::AudioSource>();
    fuente.clip = assets::clip(assets::Sonido::MusicaGameOver);
    fuente.loop = true;
    musica.addComponent<MusicaGameOver>();

    scene.createObject("LevelLoader").addComponent<LevelLoader>();
    auto& envio = scene.createObject("EnvioDatos").addComponent<EnvioDatos>();
    envio.tituloMarcadores = &titulo;
    envio.indicesTexto = &indices;
    envio.nombresTexto = &nombres;
    envio.puntuacionesTexto = &puntuaciones;
    envio.indicesTextoPosicion = &indicePropio;
    envio.nombresTextoPosicion = &nombrePropio;
    envio.puntuacionesTextoPosicion = &puntuacionPropia;
    auto& controlador = scene.createObject("ControladorBotones").addComponent<ControladorBotones>();
    controlador.botonSubmit = &enviar;
    controlador.botonReset = &reset;
    controlador.botonRestart = &jugar;
    controlador.botonMenu = &menu;
}

}  // namespace volandra
