#include "engine/services/web/IdbfsPrefsStore.h"

#include <emscripten.h>

#include <string>

namespace engine {

namespace {

// One sync at a time; a request during one runs another once it ends, so the last write is
// always in the last sync. Failures (storage full, private mode) reach the console and the
// game's copy in memory stays right for this visit.
//
// IndexedDB only answers later, and a tab closed before its transaction is done loses it. So
// that a write the store has acknowledged outlives a tab closed at once, every write also leaves
// a copy of the whole file (a few pages) in the page's localStorage, which is written before the
// call returns. The copy is dropped once a sync that began after the last write has finished;
// while it is there it is the newest state, and the next visit starts from it.
// clang-format off
EM_JS(void, volandra_idbfs_sync, (const char* file), {
    const path = UTF8ToString(file);
    const state = Module.volandraSync ||
                  (Module.volandraSync = {running: false, again: false, writes: 0});
    state.writes++;
    try {
        const bytes = FS.readFile(path);
        let binary = "";
        for (let i = 0; i < bytes.length; i += 8192)
            binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        localStorage.setItem("volandra.prefs.unsynced", btoa(binary));
    } catch (e) {
        console.error("volandra: keeping a copy of the preferences failed: " + e);
    }
    if (state.running) {
        state.again = true;
        return;
    }
    const run = function() {
        state.running = true;
        state.again = false;
        const writesAtStart = state.writes;
        FS.syncfs(false, function(error) {
            state.running = false;
            if (error)
                console.error("volandra: saving the preferences failed: " + error);
            else if (state.writes === writesAtStart && !state.again) {
                try {
                    localStorage.removeItem("volandra.prefs.unsynced");
                } catch (e) {
                }
            }
            if (Module.volandraSynced)
                Module.volandraSynced(!error);
            if (state.again)
                run();
        });
    };
    run();
});

// A copy left by a visit that ended before its last sync is newer than what IndexedDB holds:
// it replaces the file (and any journal beside it) before SQLite opens it. A copy that cannot be
// read is dropped, and the file from IndexedDB is used as it is.
EM_JS(int, volandra_idbfs_restore, (const char* file), {
    const path = UTF8ToString(file);
    let stored = null;
    try {
        stored = localStorage.getItem("volandra.prefs.unsynced");
    } catch (e) {
        return 0;
    }
    if (stored === null)
        return 0;
    try {
        const binary = atob(stored);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i)
            bytes[i] = binary.charCodeAt(i);
        try {
            FS.unlink(path + "-journal");
        } catch (e) {
        }
        FS.writeFile(path, bytes);
        return 1;
    } catch (e) {
        console.error("volandra: the unsaved copy of the preferences is unreadable: " + e);
        localStorage.removeItem("volandra.prefs.unsynced");
        return 0;
    }
});
// clang-format on

/// The store's path, with a copy of a visit that ended before its last sync put in place.
std::string restoredPath() {
    const std::string path = IdbfsPrefsStore::defaultPath();
    if (volandra_idbfs_restore(path.c_str()))
        volandra_idbfs_sync(path.c_str());
    return path;
}

}  // namespace

IdbfsPrefsStore::IdbfsPrefsStore(Log& log) : store_(restoredPath(), log) {}

std::string IdbfsPrefsStore::defaultPath() {
    return std::string(kFolder) + "/prefs.sqlite";
}

void IdbfsPrefsStore::sync() {
    volandra_idbfs_sync(defaultPath().c_str());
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
