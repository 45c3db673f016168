#include "engine/services/web/IdbfsPrefsStore.h"

#include <emscripten.h>

namespace engine {

namespace {

// One sync at a time; a request during one runs another once it ends, so the last write is
// always in the last sync. Failures (storage full, private mode) reach the console and the
// game's copy in memory stays right for this visit.
// clang-format off
EM_JS(void, volandra_idbfs_sync, (), {
    const state = Module.volandraSync || (Module.volandraSync = {running: false, again: false});
    if (state.running) {
        state.again = true;
        return;
    }
    const run = function() {
        state.running = true;
        state.again = false;
        FS.syncfs(false, function(error) {
            state.running = false;
            if (error)
                console.error("volandra: saving the preferences failed: " + error);
            if (Module.volandraSynced)
                Module.volandraSynced(!error);
            if (state.again)
                run();
        });
    };
    run();
});
// clang-format on

}  // namespace

IdbfsPrefsStore::IdbfsPrefsStore(Log& log) : store_(defaultPath(), log) {}

std::string IdbfsPrefsStore::defaultPath() {
    return std::string(kFolder) + "/prefs.sqlite";
}

void IdbfsPrefsStore::sync() {
    volandra_idbfs_sync();
}

void IdbfsPrefsStore::setInt(const std::string& key, std::int32_t value) {
    store_.setInt(key, value);
    sync();
}

void IdbfsPrefsStore::setFloat(const std::string& key, float value) {
    store_.setFloat(key, value);
    sync();
}

void IdbfsPrefsStore::setString(const std::string& key, const std::string& value) {
    store_.setString(key, value);
    sync();
}

}  // namespace engine
