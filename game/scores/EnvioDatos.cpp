#include "game/scores/EnvioDatos.h"

#include "common/Md5.h"
#include "common/ScoreProtocol.h"
#include "engine/core/CopyMap.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/services/HttpClient.h"
#include "engine/services/Settings.h"
#include "engine/ui/Text.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PerfilDificultad.h"
#include "game/core/PlayerPrefsController.h"

namespace volandra {

namespace {

/// The request's outcome, or a failure when the program has no HTTP client.
engine::HttpRequest Pide(engine::HttpClient* http, const std::string& direccion) {
    if (http)
        return http->get(direccion);
    auto transfer = std::make_shared<engine::HttpTransfer>();
    transfer->address = direccion;
    transfer->finish({false, 0, {}, "this program has no HTTP client"});
    return engine::HttpRequest(std::move(transfer), nullptr);
}

/// Length of the UTF-8 sequence starting at `texto[i]`, or 0 when it is not a valid one
/// (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF, cut short).
std::size_t LargoUtf8(const std::string& texto, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(texto[k]); };
    const unsigned char b0 = byte(i);
    std::size_t largo = 0;
    unsigned char minimo = 0x80, maximo = 0xBF;  // allowed range of the second byte
    if (b0 < 0x80)
        return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        largo = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        largo = 3;
        if (b0 == 0xE0)
            minimo = 0xA0;
        if (b0 == 0xED)
            maximo = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        largo = 4;
        if (b0 == 0xF0)
            minimo = 0x90;
        if (b0 == 0xF4)
            maximo = 0x8F;
    } else {
        return 0;
    }
    if (i + largo > texto.size())
        return 0;
    if (byte(i + 1) < minimo || byte(i + 1) > maximo)
        return 0;
    for (std::size_t k = 2; k < largo; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return largo;
}

}  // namespace

void EnvioDatos::awake() {
    const engine::Settings* ajustes = services().settings;
    const std::string base = ajustes ? ajustes->get("score.url") : std::string();
    secretKey = ajustes ? ajustes->get("score.key") : std::string();
    const auto pon = [](std::string& campo, std::string direccion) {
        if (campo.empty())
            campo = std::move(direccion);
    };
    pon(addScoreURL, ScoreProtocol::addAddress(base));
    pon(highscoreURL, base + perfilDificultad(ClaseEstatica::dificultadAlta).rutaTabla);
    pon(highscoreURLEasy, base + perfilDificultad(ClaseEstatica::dificultadBaja).rutaTabla);
    pon(highscoreURLMedium, base + perfilDificultad(ClaseEstatica::dificultadMedia).rutaTabla);
    pon(myPositionURL, ScoreProtocol::positionAddress(base));
}

void EnvioDatos::start() {
    posicionObject = scene().findWithTag("posicion");
    if (tituloMarcadores)
        tituloMarcadores->text = "Top Difficulty " + perfilDificultadActual().nombre;
    if (posicionObject)
        posicionObject->setActive(false);
    startRoutine(GetScores());
}

void EnvioDatos::onCopied(const engine::CopyMap& map) {
    tituloMarcadores = map(tituloMarcadores);
    indicesTexto = map(indicesTexto);
    nombresTexto = map(nombresTexto);
    puntuacionesTexto = map(puntuacionesTexto);
    indicesTextoPosicion = map(indicesTextoPosicion);
    nombresTextoPosicion = map(nombresTextoPosicion);
    puntuacionesTextoPosicion = map(puntuacionesTextoPosicion);
}

const std::string& EnvioDatos::DireccionTabla(std::int32_t dificultad) const {
    if (dificultad == ClaseEstatica::dificultadBaja)
        return highscoreURLEasy;
    if (dificultad == ClaseEstatica::dificultadMedia)
        return highscoreURLMedium;
    return highscoreURL;
}

engine::Routine EnvioDatos::GetScores() {
    engine::HttpRequest peticion =
        Pide(services().http, DireccionTabla(PlayerPrefsController::GetDificultad()));
    const engine::HttpResponse respuesta = co_await peticion;
    if (!respuesta.ok) {
        log().info("There was an error getting the high score: " + respuesta.error);
        co_return;
    }
    const Columnas columnas = LeeTabla(respuesta.body);
    if (indicesTexto)
        indicesTexto->text = columnas.indices;
    if (nombresTexto)
        nombresTexto->text = columnas.nombres;
    if (puntuacionesTexto)
        puntuacionesTexto->text = columnas.puntuaciones;
}

engine::Routine EnvioDatos::PostScores(std::string name, std::int32_t score) {
    const std::int32_t dificultad = PlayerPrefsController::GetDificultad();
    log().info("Se inciia envio datos con dificultar " + std::to_string(dificultad));
    const std::string direccion =
        ScoreProtocol::addRequest(addScoreURL, name, score, dificultad, secretKey);
    engine::HttpRequest peticion = Pide(services().http, direccion);
    const engine::HttpResponse respuesta = co_await peticion;
    if (!respuesta.ok)
        log().info("There was an error posting the high score: " + respuesta.error);
    else
        log().info(std::string("en teoria deberia haber mandado ") +
                   engine::HttpRequest::kTextForm);
    // Both on this component, whatever routine started the send: they end with the screen.
    startRoutine(GetScores());
    startRoutine(MyPosition(ClaseEstatica::Puntuacion()));
}

engine::Routine EnvioDatos::MyPosition(std::int32_t score) {
    log().info("Se inciia envio datos");
    const std::string direccion = ScoreProtocol::positionRequest(
        myPositionURL, score, PlayerPrefsController::GetDificultad(), secretKey);
    engine::HttpRequest peticion = Pide(services().http, direccion);
    const engine::HttpResponse respuesta = co_await peticion;
    if (!respuesta.ok) {
        log().info("There was an error posting the high score: " + respuesta.error);
        co_return;
    }
    const std::string posicion = TextoMostrable(respuesta.body, kPuntuacionMaxima);
    log().info("en teoria deberia haber mandado y respuesta " + posicion);
    if (posicionObject)
        posicionObject->setActive(true);
    if (indicesTextoPosicion)
        indicesTextoPosicion->text = posicion;
    if (nombresTextoPosicion)
        nombresTextoPosicion->text =
            TextoMostrable(PlayerPrefsController::GetUserName(), kNombreMaximo);
    if (puntuacionesTextoPosicion)
        puntuacionesTextoPosicion->text = std::to_string(ClaseEstatica::Puntuacion());
}

std::string EnvioDatos::Md5Sum(const std::string& strToEncrypt) {
    return md5Hex(strToEncrypt);
}

EnvioDatos::Columnas EnvioDatos::LeeTabla(const std::string& cuerpo) {
    Columnas columnas;
    // Every entry ends with "\n"; whatever follows the last one is not an entry.
    std::size_t inicio = 0;
    for (std::size_t fila = 0; fila < kFilasMostradas; ++fila) {
        const std::size_t fin = cuerpo.find('\n', inicio);
        if (fin == std::string::npos)
            break;
        const std::string linea = cuerpo.substr(inicio, fin - inicio);
        inicio = fin + 1;
        const std::size_t tab = linea.rfind('\t');
        const std::string nombre = tab == std::string::npos ? linea : linea.substr(0, tab);
        const std::string puntos = tab == std::string::npos ? "" : linea.substr(tab + 1);
        columnas.indices += std::to_string(fila + 1) + "\n";
        columnas.nombres += TextoMostrable(nombre, kNombreMaximo) + "\n";
        columnas.puntuaciones += TextoMostrable(puntos, kPuntuacionMaxima) + "\n";
    }
    return columnas;
}

std::string EnvioDatos::TextoMostrable(const std::string& texto, std::size_t maximo) {
    static const std::string kSustituto = "\xEF\xBF\xBD";  // U+FFFD
    std::string limpio;
    std::size_t puntos = 0;
    for (std::size_t i = 0; i < texto.size() && puntos < maximo; ++puntos) {
        const std::size_t largo = LargoUtf8(texto, i);
        if (largo == 0 || texto[i] == '\0') {
            limpio += kSustituto;
            ++i;
        } else {
            limpio.append(texto, i, largo);
            i += largo;
        }
    }
    return limpio;
}

}  // namespace volandra
