/*
 * Passes each preference straight to the one bound store, under its own key. Nothing is cached, so
 * a change of store shows at the next read. The integer and float preferences share four small
 * helpers that also cover the case of no store, while the user name does its own check. Values are
 * not checked for range here; that is left to the callers.
 */
#include "game/core/PlayerPrefsController.h"

#include <limits>

#include "engine/core/Assert.h"
#include "engine/services/PrefsStore.h"

namespace volandra {

void PlayerPrefsController::UseStore(engine::PrefsStore* nuevo) {
    store = nuevo;
}

PlayerPrefsController::ScopedStore::ScopedStore(engine::PrefsStore& nuevo)
    : bound_(&nuevo), previous_(store) {
    // previous_ has already taken the old binding in the initialiser list; this assignment would
    // otherwise lose it.
    store = bound_;
}

PlayerPrefsController::ScopedStore::~ScopedStore() {
    // Guards nest like a stack: with A bound, guards for B and then C go back from C to B to A.
    // Removing B's guard first finds C bound and fails here, as does a UseStore call that leaves
    // another store bound during a guard's life.
    VOLANDRA_ASSERT(store == bound_,
                    "PlayerPrefsController's scoped stores removed in another order than they were "
                    "made");
    store = previous_;
}

namespace {

void escribeEntero(engine::PrefsStore* store, const char* clave, std::int32_t valor) {
    if (store)
        store->setInt(clave, valor);
}

std::int32_t leeEntero(const engine::PrefsStore* store, const char* clave) {
    // Without a store the result is 0, the same as for a key never written, so callers cannot tell
    // the two apart.
    return store ? store->getInt(clave) : 0;
}

void escribeReal(engine::PrefsStore* store, const char* clave, float valor) {
    if (store)
        store->setFloat(clave, valor);
}

float leeReal(const engine::PrefsStore* store, const char* clave) {
    return store ? store->getFloat(clave) : 0.0f;
}

}  // namespace

void PlayerPrefsController::SetUserName(const std::string& nuevoNombre) {
    if (store)
        store->setString(USER_NAME, nuevoNombre);
}

std::string PlayerPrefsController::GetUserName() {
    return store ? store->getString(USER_NAME) : std::string();
}

void PlayerPrefsController::SetMusicVolume(float volumen) {
    escribeReal(store, MUSIC_VOLUME, volumen);
}

float PlayerPrefsController::GetMusicVolume() {
    return leeReal(store, MUSIC_VOLUME);
}

void PlayerPrefsController::SetFXVolume(float volumen) {
    escribeReal(store, FX_VOLUME, volumen);
}

float PlayerPrefsController::GetFXVolume() {
    return leeReal(store, FX_VOLUME);
}

void PlayerPrefsController::SetMaxScore(std::int32_t newMaxScore) {
    // Overwrites without comparing: writing 300 over 500 leaves 300, so the caller must check that
    // the new score is higher.
    escribeEntero(store, SCORE_MAX, newMaxScore);
}

std::int32_t PlayerPrefsController::GetMaxScore() {
    return leeEntero(store, SCORE_MAX);
}

void PlayerPrefsController::SetSkipHelp(std::int32_t skip) {
    escribeEntero(store, SKIP_HELP, skip);
}

std::int32_t PlayerPrefsController::GetSkipHelp() {
    return leeEntero(store, SKIP_HELP);
}

void PlayerPrefsController::AnadeNumeroEjecuciones() {
    const std::int32_t actual = leeEntero(store, NUMERO_EJECUCIONES);
    // A count at the top of its range stays there rather than overflowing into a negative
    // count, which would look like a first run again.
    if (actual == std::numeric_limits<std::int32_t>::max())
        return;
    escribeEntero(store, NUMERO_EJECUCIONES, actual + 1);
}

std::int32_t PlayerPrefsController::DameNumeroEjecuciones() {
    return leeEntero(store, NUMERO_EJECUCIONES);
}

void PlayerPrefsController::SetDificultad(std::int32_t dificultad) {
    // Any code is stored as given; perfilDificultad has a fallback row for codes outside the three
    // levels.
    escribeEntero(store, DIFICULTAD_ACTUAL, dificultad);
}

std::int32_t PlayerPrefsController::GetDificultad() {
    return leeEntero(store, DIFICULTAD_ACTUAL);
}

void PlayerPrefsController::SetGDPR(std::int32_t respuesta) {
    escribeEntero(store, GDPR_RESPUESTA, respuesta);
}

std::int32_t PlayerPrefsController::GetGDPR() {
    return leeEntero(store, GDPR_RESPUESTA);
}

void PlayerPrefsController::SetDadoPlay() {
    // No method here sets this back to 0, so repeated calls change nothing further.
    escribeEntero(store, DADO_PLAY_PRIMERA_VEZ, 1);
}

std::int32_t PlayerPrefsController::GetDadoPlay() {
    return leeEntero(store, DADO_PLAY_PRIMERA_VEZ);
}

}  // namespace volandra
