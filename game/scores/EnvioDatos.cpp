#include "game/scores/EnvioDatos.h"

#include "common/Md5.h"
#include "common/ScoreProtocol.h"
#include "engine/core/CopyMap.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/OutsideText.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/services/HttpClient.h"
#include "engine/services/LastMatchReplay.h"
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
    transfer->finish(engine::HttpResponse::failure("this program has no HTTP client"));
    return engine::HttpRequest(std::move(transfer), nullptr);
}

/// A POST of the replay `cuerpo` to `direccion`, or a failure when the program has no client.
engine::HttpRequest Envia(engine::HttpClient* http, const std::string& direccion,
                          std::string cuerpo) {
    if (http)
        return http->post(direccion, std::string(ScoreProtocol::kReplayContentType),
                          std::move(cuerpo));
    return Pide(nullptr, direccion);
}

/// The mark beside a score that the server played again and found (DejaVu Sans draws it).
constexpr const char* kMarcaVerificada = "\u2713 ";

/// Whether the server refused the add itself (a 4xx answer): the score is then not stored.
bool AltaRechazada(const engine::HttpResponse& respuesta) {
    return respuesta.status >= 400 && respuesta.status < 500;
}

/// How much of a refusal's own text the failure line carries, in bytes before escaping.
constexpr std::size_t kMotivoMaximo = 200;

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
    pon(replayURL, ScoreProtocol::replayAddress(base));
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
    AprendeServidor(respuesta);
    if (!respuesta.ok) {
        log().info("There was an error getting the high score: " +
                   engine::escapedForLog(respuesta.error));
        co_return;
    }
    const Columnas columnas = LeeTabla(respuesta.body);
    if (indicesTexto)
        indicesTexto->text = columnas.indices;
    if (nombresTexto)
        nombresTexto->text = columnas.nombres;
    if (puntuacionesTexto)
        puntuacionesTexto->text = columnas.puntuaciones;
    // The position may have come before this table (both are asked for at once after a send).
    filasTabla = columnas.filas;
    puntuacionesTabla = columnas.puntuaciones;
    ColocaFilaPropia();
}

engine::Routine EnvioDatos::PostScores(std::string name, std::int32_t score) {
    // The screen blanks the table as it sends: until the next one comes no row is shown.
    filasTabla = 0;
    const std::int32_t dificultad = PlayerPrefsController::GetDificultad();
    log().info("Se inciia envio datos con dificultar " + std::to_string(dificultad));
    // What the server said it does with replays, as its answers so far told: a server that
    // requires them refuses the plain add, so the replay goes in its place.
    const Repeticiones servidorAlEnviar = servidor;
    bool rechazada = false;
    if (servidorAlEnviar != Repeticiones::Obligatorias) {
        const std::string direccion =
            ScoreProtocol::addRequest(addScoreURL, name, score, dificultad, secretKey);
        engine::HttpRequest peticion = Pide(services().http, direccion);
        const engine::HttpResponse respuesta = co_await peticion;
        AprendeServidor(respuesta);
        if (AltaRechazada(respuesta)) {
            // Refused: nothing was stored, so there is no own position to show as if it had
            // been, and a replay of the same claim would be refused alike.
            log().info("There was an error posting the high score: " +
                       engine::escapedForLog(respuesta.error) + Motivo(respuesta) +
                       "; the score was not stored");
            rechazada = true;
        } else if (!respuesta.ok) {
            log().info("There was an error posting the high score: " +
                       engine::escapedForLog(respuesta.error));
        } else {
            log().info(std::string("en teoria deberia haber mandado ") +
                       engine::HttpRequest::kTextForm);
        }
    }
    if (!rechazada && servidorAlEnviar != Repeticiones::Ninguno) {
        const bool obligatoria = servidorAlEnviar == Repeticiones::Obligatorias;
        const engine::MatchReplay* repeticion = RepeticionDe(score);
        if (!repeticion) {
            log().info(std::string("No replay of this match to send") +
                       (obligatoria ? ": the server keeps verified scores only, so the score "
                                      "was not stored"
                                    : ": the score stays unverified"));
            rechazada = obligatoria;
        } else {
            const std::string direccion =
                ScoreProtocol::replayRequest(replayURL, name, score, dificultad, secretKey);
            engine::HttpRequest peticion = Envia(services().http, direccion, repeticion->bytes);
            const engine::HttpResponse respuesta = co_await peticion;
            AprendeServidor(respuesta);
            rechazada = obligatoria && AltaRechazada(respuesta);
            AtiendeRepeticion(respuesta, score);
        }
    }
    // Both on this component, whatever routine started the send: they end with the screen.
    startRoutine(GetScores());
    if (!rechazada)
        startRoutine(MyPosition(ClaseEstatica::Puntuacion()));
}

void EnvioDatos::AtiendeRepeticion(const engine::HttpResponse& respuesta, std::int32_t score) {
    const std::string esperada = ScoreProtocol::scoreText(score) + "\n";
    if (respuesta.ok && respuesta.body == esperada) {
        verificada = true;
        log().info("The replay was played again and verified the score " +
                   ScoreProtocol::scoreText(score));
        ColocaFilaPropia();
    } else if (respuesta.ok) {
        log().info("The replay's answer is no verified score: " +
                   engine::escapedForLog(respuesta.body.substr(0, kMotivoMaximo)));
    } else if (respuesta.status == 409) {
        log().info("The replay was played again to another score" + Motivo(respuesta) +
                   "; the score is not verified");
    } else {
        log().info(
            "There was an error posting the replay: " + engine::escapedForLog(respuesta.error) +
            Motivo(respuesta) + "; the score is not verified");
    }
}

const engine::MatchReplay* EnvioDatos::RepeticionDe(std::int32_t score) const {
    const engine::LastMatchReplay* repeticiones = services().replays;
    if (!repeticiones || !repeticiones->last())
        return nullptr;
    const engine::MatchReplay& ultima = *repeticiones->last();
    // A replay of another score is another match's: it could only be refused.
    if (ultima.score != score || ultima.bytes.size() > ScoreProtocol::kMaxReplayBytes)
        return nullptr;
    return &ultima;
}

void EnvioDatos::AprendeServidor(const engine::HttpResponse& respuesta) {
    const std::optional<std::string> campo = respuesta.header(ScoreProtocol::kReplaysHeader);
    if (!campo)
        return;  // a plain server, or an answer that did not come from ours (a proxy's)
    if (*campo == ScoreProtocol::kReplaysRequired)
        servidor = Repeticiones::Obligatorias;
    else if (*campo == ScoreProtocol::kReplaysAccepted)
        servidor = Repeticiones::Aceptadas;
}

std::string EnvioDatos::Motivo(const engine::HttpResponse& respuesta) {
    const std::string motivo = respuesta.body.substr(0, kMotivoMaximo);
    return motivo.empty() ? std::string() : ": " + engine::escapedForLog(motivo);
}

engine::Routine EnvioDatos::MyPosition(std::int32_t score) {
    log().info("Se inciia envio datos");
    const std::string direccion = ScoreProtocol::positionRequest(
        myPositionURL, score, PlayerPrefsController::GetDificultad(), secretKey);
    engine::HttpRequest peticion = Pide(services().http, direccion);
    const engine::HttpResponse respuesta = co_await peticion;
    AprendeServidor(respuesta);
    if (!respuesta.ok) {
        log().info("There was an error posting the high score: " +
                   engine::escapedForLog(respuesta.error));
        co_return;
    }
    // Shown and logged whole, as it came, with only what a reader cannot see made visible.
    log().info("en teoria deberia haber mandado y respuesta " +
               engine::escapedForLog(respuesta.body));
    const std::string posicion = engine::shownInLabel(respuesta.body);
    posicionRecibida = true;
    posicionPropia = respuesta.body;
    ColocaFilaPropia();
    if (indicesTextoPosicion)
        indicesTextoPosicion->text = posicion;
    if (nombresTextoPosicion)
        nombresTextoPosicion->text =
            TextoMostrable(PlayerPrefsController::GetUserName(), kNombreMaximo);
    if (puntuacionesTextoPosicion)
        puntuacionesTextoPosicion->text = std::to_string(ClaseEstatica::Puntuacion());
    ColocaFilaPropia();
}

void EnvioDatos::ColocaFilaPropia() {
    if (posicionObject && posicionRecibida)
        posicionObject->setActive(FilaPropiaFuera(posicionPropia, filasTabla));
    if (!verificada || !posicionRecibida)
        return;
    // The verified score is marked where the player finds it: in the own row, or on the
    // table's row at the own position when the row stands in the table.
    const std::string marcada = kMarcaVerificada + std::to_string(ClaseEstatica::Puntuacion());
    if (puntuacionesTextoPosicion)
        puntuacionesTextoPosicion->text = marcada;
    if (!puntuacionesTexto || FilaPropiaFuera(posicionPropia, filasTabla))
        return;
    const std::size_t fila =
        std::stoul(posicionPropia.substr(0, posicionPropia.find_last_not_of(" \t\r\n") + 1));
    std::string columna;
    std::size_t inicio = 0;
    for (std::size_t i = 1; inicio < puntuacionesTabla.size(); ++i) {
        const std::size_t fin = puntuacionesTabla.find('\n', inicio);
        const std::string celda = puntuacionesTabla.substr(inicio, fin - inicio);
        columna += (i == fila ? kMarcaVerificada + celda : celda) + "\n";
        inicio = fin == std::string::npos ? puntuacionesTabla.size() : fin + 1;
    }
    puntuacionesTexto->text = columna;
}

bool EnvioDatos::FilaPropiaFuera(const std::string& posicion, std::size_t filas) {
    // The server answers the position as decimal digits, perhaps with a line end.
    std::size_t fin = posicion.find_last_not_of(" \t\r\n");
    if (fin == std::string::npos)
        return true;
    const std::string digitos = posicion.substr(0, fin + 1);
    if (digitos.size() > 9 || digitos.find_first_not_of("0123456789") != std::string::npos)
        return true;
    const std::size_t numero = std::stoul(digitos);
    return numero < 1 || numero > filas;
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
        ++columnas.filas;
    }
    return columnas;
}

std::string EnvioDatos::TextoMostrable(const std::string& texto, std::size_t maximo) {
    return engine::shownInLabel(texto, maximo);
}

}  // namespace volandra
