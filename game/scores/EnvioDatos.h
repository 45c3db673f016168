#pragma once
// The score server's client on the game-over screen: sends a name and the run's score, fetches
// the table of the stored difficulty and the player's own position, and writes the answers into
// the screen's labels. Failures end in a log line; the labels then keep what they showed.
//
// The requests and their check values are the score protocol's (common/ScoreProtocol.h, which
// the server reads them by): add after addScoreURL, position after myPositionURL, and the table
// of difficulty 0 | 1 | other at highscoreURLEasy | highscoreURLMedium | highscoreURL, whose
// paths, like the title's difficulty name, are each level's profile (PerfilDificultad). A table
// answer is lines "name\tscore\n" in order of standing; text after the last "\n" is ignored
// and a line is split at its last tab.
//
// The game's own server also plays a match's replay again (ScoreProtocol's replay request), and
// every answer of it says so in a header field: beside the add (accepted) or in its place
// (required). The client learns which from the answers it gets, the table's when the screen
// opens first, and sends the last match's replay accordingly; a server whose answers lack the
// field is a plain one and gets the add alone. A score the server verified is marked, in the
// own row or on the table's row at the own position.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Text;
struct HttpResponse;
struct MatchReplay;
}  // namespace engine

namespace volandra {

class EnvioDatos : public engine::Component {
  public:
    /// Rich-text title above the table ("Top Difficulty Easy").
    engine::Text* tituloMarcadores = nullptr;

    // Addresses; empty ones are made in awake() from the setting "score.url" (scheme and host,
    // no trailing slash) and the protocol's paths. The add and position addresses end with their
    // query separator.
    std::string addScoreURL;
    std::string highscoreURL;        ///< difficulty 2, and any stored value other than 0 and 1
    std::string highscoreURLEasy;    ///< difficulty 0
    std::string highscoreURLMedium;  ///< difficulty 1
    std::string myPositionURL;
    std::string replayURL;  ///< the replay's address, ending with its query separator

    // The table's three columns and the own row's three cells (plain-text labels).
    engine::Text* indicesTexto = nullptr;
    engine::Text* nombresTexto = nullptr;
    engine::Text* puntuacionesTexto = nullptr;
    engine::Text* indicesTextoPosicion = nullptr;
    engine::Text* nombresTextoPosicion = nullptr;
    engine::Text* puntuacionesTextoPosicion = nullptr;

    EnvioDatos() = default;
    EnvioDatos(const EnvioDatos&) = default;

    /// Reads the base address and the shared key from the settings.
    void awake() override;
    /// Finds the own row (tag "posicion") and hides it, writes the title, fetches the table.
    void start() override;
    void onCopied(const engine::CopyMap& map) override;

    /// Sends `name` with `score`, then fetches the table and the own position.
    engine::Routine PostScores(std::string name, std::int32_t score);
    /// Fetches and shows the table of the stored difficulty.
    engine::Routine GetScores();
    /// Fetches and shows the own row for `score`.
    engine::Routine MyPosition(std::int32_t score);
    /// MD5 of the UTF-8 bytes of `strToEncrypt`, 32 lowercase hexadecimal digits.
    static std::string Md5Sum(const std::string& strToEncrypt);

    /// The table's columns as the labels show them.
    struct Columnas {
        std::string indices;
        std::string nombres;
        std::string puntuaciones;
        std::size_t filas = 0;
    };
    /// Reads a table answer into its columns. A line with no tab is a name with an empty
    /// score. Rows past kFilasMostradas are left out, and each cell is cut to what its column
    /// holds, so that no answer can push the screen's layout apart.
    static Columnas LeeTabla(const std::string& cuerpo);
    /// `texto` made safe to draw (engine::shownInLabel): bytes that are not UTF-8, control,
    /// bidirectional and zero-width characters become U+FFFD, and at most `maximo` code points
    /// are kept.
    static std::string TextoMostrable(const std::string& texto, std::size_t maximo);

    static constexpr std::size_t kFilasMostradas = 10;
    /// The server's longest name, in code points.
    static constexpr std::size_t kNombreMaximo = 32;
    /// The longest score cell of the table, in code points (the own position is shown whole).
    static constexpr std::size_t kPuntuacionMaxima = 16;

    /// The object holding the own row; found by tag in start(). It shows once the position
    /// answer has come, unless that position is one of the rows the table shows (the player
    /// then finds the name there, and the same row twice reads as a fault).
    engine::GameObject* posicionObject = nullptr;

    /// Whether the own row belongs on screen for the position answer `posicion` beside a table
    /// of `filas` rows: a whole number from 1 to `filas` is in the table; anything else, a
    /// position past it or an answer that is no position, is shown under it.
    static bool FilaPropiaFuera(const std::string& posicion, std::size_t filas);

    /// What the server does with replays, as its answers' kReplaysHeader said.
    enum class Repeticiones { Ninguno, Aceptadas, Obligatorias };
    Repeticiones servidor = Repeticiones::Ninguno;
    /// Whether the server played this visit's replay again and found the score sent.
    bool verificada = false;

  private:
    /// The address of the table of `dificultad`.
    const std::string& DireccionTabla(std::int32_t dificultad) const;

    /// Shows or hides the own row by FilaPropiaFuera, once a position answer has come, and
    /// marks a verified score.
    void ColocaFilaPropia();
    /// Reads kReplaysHeader of an answer of the server into `servidor`.
    void AprendeServidor(const engine::HttpResponse& respuesta);
    /// Logs the replay's answer and marks the score when it was verified.
    void AtiendeRepeticion(const engine::HttpResponse& respuesta, std::int32_t score);
    /// The last match's replay when it holds `score`, small enough to send; else null.
    const engine::MatchReplay* RepeticionDe(std::int32_t score) const;
    /// ": " and the start of an error answer's own text, for a log line; "" when it has none.
    static std::string Motivo(const engine::HttpResponse& respuesta);

    std::string secretKey;
    /// Rows of the table last shown, and its score column as it came.
    std::size_t filasTabla = 0;
    std::string puntuacionesTabla;
    /// Whether a position answer has come in this visit.
    bool posicionRecibida = false;
    /// The last position answer, as it came.
    std::string posicionPropia;
};

}  // namespace volandra
