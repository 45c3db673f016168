/*
 * Keeps the process-wide match and advert values behind a single pointer, inUse, which the static
 * calls read and write through; a ScopedState redirects them by swapping that pointer, copying and
 * resetting nothing.
 */
#include "game/core/ClaseEstatica.h"

#include "engine/core/Assert.h"

namespace volandra {

// Both constant-initialised, so that they hold before any code of the program runs.
constinit ClaseEstatica::State ClaseEstatica::process{};
constinit ClaseEstatica::State* ClaseEstatica::inUse = &ClaseEstatica::process;

// Only the address of `state` is kept, so it must outlive the guard.
ClaseEstatica::ScopedState::ScopedState(State& state) : installed_(&state), previous_(inUse) {
    inUse = installed_;
}

ClaseEstatica::ScopedState::~ScopedState() {
    // With guards A then B, destroying A first finds B's state in use and fails here.
    VOLANDRA_ASSERT(inUse == installed_,
                    "ClaseEstatica's scoped states removed in another order than they were made");
    inUse = previous_;
}

void ClaseEstatica::InicializaTiempoAnuncios() {
    inUse->tiempoUltimoAnuncio = -static_cast<float>(tiempoEntreAnuncios);
}

void ClaseEstatica::PonTiempoUltimoAnuncio(float tiempo) {
    inUse->tiempoUltimoAnuncio = tiempo;
}

float ClaseEstatica::DameTiempoUltimoAnuncio() {
    return inUse->tiempoUltimoAnuncio;
}

void ClaseEstatica::MostradoAnuncio() {
    // Not capped at numeroAnunciosMaximo: a sixth call makes it 6.
    ++inUse->numeroAnuncios;
}

std::int32_t ClaseEstatica::DameNumeroAnuncios() {
    return inUse->numeroAnuncios;
}

}  // namespace volandra
