#pragma once
// The score client with its labels and the own row, as the game-over screen holds them, on the
// online table's scene fixture; and the add request a case expects.

#include <cstdint>
#include <string>
#include <vector>

#include "EscenaMarcadores.h"
#include "common/Md5.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/scores/EnvioDatos.h"

namespace volandra::prueba {

/// The client with its labels and the own row, as the game-over screen holds them.
struct Marcadores {
    prueba::EscenaMarcadores escena;
    engine::Text* titulo = nullptr;
    engine::Text* indices = nullptr;
    engine::Text* nombres = nullptr;
    engine::Text* puntuaciones = nullptr;
    engine::Text* indicePropio = nullptr;
    engine::Text* nombrePropio = nullptr;
    engine::Text* puntuacionPropia = nullptr;
    engine::GameObject* filaPropia = nullptr;
    EnvioDatos* envio = nullptr;

    explicit Marcadores(std::int32_t dificultad, std::int32_t puntuacion = 0) : escena(puntuacion) {
        escena.prefs.setInt("dificultad_actual", dificultad);
        engine::Scene& scene = *escena.scene;
        engine::GameObject& canvas = scene.createObject("Canvas");
        canvas.addComponent<engine::Canvas>();
        const auto etiqueta = [&](const char* nombre, engine::Transform* padre) {
            return &scene.createObject(nombre, padre).addComponent<engine::Text>();
        };
        titulo = etiqueta("Titulo", &canvas.transform());
        titulo->richText = true;
        indices = etiqueta("Indices", &canvas.transform());
        nombres = etiqueta("Nombres", &canvas.transform());
        puntuaciones = etiqueta("Puntuaciones", &canvas.transform());
        filaPropia = &scene.createObject("Posicion", &canvas.transform());
        filaPropia->setTag("posicion");
        indicePropio = etiqueta("IndicePropio", &filaPropia->transform());
        nombrePropio = etiqueta("NombrePropio", &filaPropia->transform());
        puntuacionPropia = etiqueta("PuntuacionPropia", &filaPropia->transform());
        envio = &scene.createObject("EnvioDatos").addComponent<EnvioDatos>();
        envio->tituloMarcadores = titulo;
        envio->indicesTexto = indices;
        envio->nombresTexto = nombres;
        envio->puntuacionesTexto = puntuaciones;
        envio->indicesTextoPosicion = indicePropio;
        envio->nombresTextoPosicion = nombrePropio;
        envio->puntuacionesTextoPosicion = puntuacionPropia;
    }
    const std::vector<std::string>& peticiones() const { return escena.http.requests(); }
};

/// The add request of `nombre` with `puntos` on difficulty `dificultad`.
inline std::string Alta(const std::string& nombre, std::int32_t puntos, std::int32_t dificultad) {
    const std::string texto = std::to_string(puntos);
    return std::string(kBase) + "/scores/addscore.php?name=" + nombre + "&score=" + texto +
           "&diff=" + std::to_string(dificultad) + "&hash=" + md5Hex(nombre + texto + kClave);
}

}  // namespace volandra::prueba
