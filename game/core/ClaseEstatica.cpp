/*
 * Plain accessors over two advert-pacing statics; recording a time and counting an advert are
 * separate calls, and no limit is checked in either.
 */
#include "game/core/ClaseEstatica.h"

namespace volandra {

void ClaseEstatica::InicializaTiempoAnuncios() {
    tiempoUltimoAnuncio = -static_cast<float>(tiempoEntreAnuncios);
}

void ClaseEstatica::PonTiempoUltimoAnuncio(float tiempo) {
    tiempoUltimoAnuncio = tiempo;
}

float ClaseEstatica::DameTiempoUltimoAnuncio() {
    return tiempoUltimoAnuncio;
}

void ClaseEstatica::MostradoAnuncio() {
    ++numeroAnuncios;
}

std::int32_t ClaseEstatica::DameNumeroAnuncios() {
    return numeroAnuncios;
}

}  // namespace volandra
