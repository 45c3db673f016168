#pragma once
// A built-in player for headless runs: it takes each new striker of the match, picks an aim at
// the goal through the gaps between the figures it sees (predicting where the rods will be
// when the ball passes them), and plays it through the pointer like a person — press, sideways
// slide, hold to charge, release — at screen points found through the main camera. It counts
// the goals it saw scored. It holds no pointers across frames that a scene load could leave
// dangling: on every load it starts over on the new scene.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "engine/input/Input.h"

namespace engine {
class BoxCollider;
class GameObject;
class Scene;
}  // namespace engine

namespace volandra {

class Ball;
class Barra;
class GeneradorAtacantes;

class BotJugador : public engine::InputSource {
  public:
    /// `semilla` varies the bot's own choices between equally good aims (the game's draws stay
    /// the scene's).
    explicit BotJugador(std::uint64_t semilla = 1);

    /// Plays one frame of input for `scene`.
    void poll(engine::Input& input, engine::Scene& scene) override;

    /// Goals it saw scored while a match was on, since it was made (over every scene it
    /// played).
    int goles() const { return goles_; }
    /// Shots it has released.
    int disparos() const { return disparos_; }

    /// Room the chosen aim leaves between the ball and the nearest figure it passes, world
    /// units, below which the bot keeps charging for a better moment.
    static constexpr float kHolguraMinima = 0.012f;
    /// Game time it takes to see a new striker before it touches, seconds.
    static constexpr double kReaccion = 0.4;
    /// Spread of where its finger lands about where it means to, along the table's z, world
    /// units (one standard deviation, drawn afresh for each shot).
    static constexpr float kErrorToque = 0.01f;
    /// Spread of its error in timing the rods: it sees them where they will be this many
    /// seconds later or earlier (one standard deviation, drawn afresh for each shot).
    static constexpr double kErrorTiempo = 0.25;
    /// Game time between two looks at the rods while it aims, seconds: its finger moves only
    /// after a look, and in between it reckons where the rods have gone.
    static constexpr double kIntervaloPlan = 0.05;
    /// Longest wait for such a moment once the shot is fully charged, seconds of game time.
    static constexpr double kEsperaMaxima = 2.0;

  private:
    enum class Fase { Esperando, Apuntando, Cargando };

    /// An aim: the sideways slide from the press point and what it leaves between the ball and
    /// the figures (world units; larger is better).
    struct Apunte {
        float deslizamiento = 0.0f;
        float holgura = -1.0f;
    };

    /// A rod as the bot sees it on this frame: its speed along z, how far it can shift either
    /// way before a figure meets a side wall, and its figures' extents (world units).
    struct FiguraVista {
        float xMin, xMax, zMin, zMax;
    };
    struct BarraVista {
        float velocidad = 0.0f;
        float bajo = 0.0f;
        float alto = 0.0f;
        std::vector<FiguraVista> figuras;
    };

    /// What a shot's aims share on one frame: the ball, where the striker stands, the ball's
    /// speed and drag. Null `bola`: there is no ball to shoot.
    struct Tiro {
        const Ball* bola = nullptr;
        engine::Vec3 s{0.0f};
        float velocidad = 0.0f;
        float arrastre = 0.0f;
    };
    /// Seconds a ball takes to cover a distance (tiempoRecorrido), kept for the inputs last
    /// seen in each slot: the rods move only along z, so between two looks the times of a shot
    /// to their figures' rows stay what they were, and are found here again rather than worked
    /// out afresh. The same inputs give the same bits, so nothing the bot decides changes.
    struct TiempoVisto {
        bool lleno = false;
        float distancia = 0.0f;
        float velocidad = 0.0f;
        float arrastre = 0.0f;
        bool llega = false;
        double segundos = 0.0;
    };
    static constexpr std::size_t kTiemposVistos = 1024;

    void cuentaGoles(engine::Scene& scene, const GeneradorAtacantes& generador);
    /// Looks at the rods once for all the aims of a look, into `barras_` (its storage kept
    /// from look to look).
    void miraBarras(engine::Scene& scene);
    static Tiro tiroDe(const GeneradorAtacantes& generador);
    /// tiempoRecorrido through tiemposVistos_.
    std::optional<double> tiempo(float distancia, float velocidad, float arrastre);
    void empiezaTiro(engine::Input& input, engine::Scene& scene, GeneradorAtacantes& generador);
    void sigueTiro(engine::Input& input, engine::Scene& scene, GeneradorAtacantes& generador);
    /// The best aim at the goal for a shot released `retraso` seconds from now.
    Apunte mejorApunte(const std::vector<BarraVista>& barras, const GeneradorAtacantes& generador,
                       const Tiro& tiro, double retraso);
    /// What the shot along the turn `theta` (degrees) released `retraso` seconds from now
    /// leaves between the ball and the figures, world units (negative: it meets one).
    float holgura(const std::vector<BarraVista>& barras, const Tiro& tiro, float theta,
                  double retraso);
    /// Moves the pointer to the table point at `z`, on a spot of the player's end where the
    /// ray from the camera meets the table top; false when none does.
    bool apuntaPuntero(engine::Input& input, engine::Scene& scene,
                       const GeneradorAtacantes& generador, float z, bool pulsa);

    std::uint64_t escenaCargada_ = 0;
    Fase fase_ = Fase::Esperando;
    /// The striker being played (compared only, never dereferenced after its frame).
    const engine::GameObject* atacante_ = nullptr;
    /// Game time of its next look at the rods, and what it saw at its last look (seconds).
    double planEn_ = -1.0;
    double vistoEn_ = 0.0;
    std::vector<BarraVista> barras_;
    /// The rods and colliders of a look (its working lists, kept to reuse their storage).
    std::vector<Barra*> barrasEscena_;
    std::vector<engine::BoxCollider*> colisionadores_;
    std::array<TiempoVisto, kTiemposVistos> tiemposVistos_{};
    /// Game time from which a striker has stood ready, seconds; negative while none does.
    double listoDesde_ = -1.0;
    /// Game time at which the charge became full, seconds; negative while it is not.
    double cargadoEn_ = -1.0;
    /// The turn it means to shoot with (degrees), and its finger's error on this shot.
    float giroPensado_ = -90.0f;
    float errorToque_ = 0.0f;
    double errorTiempo_ = 0.0;
    /// Fireworks of goals seen and still on the table.
    std::set<const engine::GameObject*> fuegosVistos_;
    /// Its own random state (splitmix64), started from its seed.
    std::uint64_t estadoAzar_;
    int goles_ = 0;
    int disparos_ = 0;
};

}  // namespace volandra
