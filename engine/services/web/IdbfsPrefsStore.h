#pragma once
// Stored preferences in the browser: the SQLite store's file on the page's IndexedDB-backed file
// system (IDBFS, mounted by the web platform at kFolder and loaded before the game starts).
// The file system lives in memory and is copied to IndexedDB by a sync; one is started after
// every committed write, so that a write the store acknowledged reaches the browser's storage
// while the game goes on, and the file is also copied to localStorage at once, so that a tab
// closed before the sync ends loses nothing (the next visit starts from the copy). Syncs never
// overlap: a write during one asks for another after it.

#include <memory>
#include <string>

#include "engine/services/PrefsStore.h"
#include "engine/services/SqlitePrefsStore.h"

namespace engine {

class Log;

class IdbfsPrefsStore : public PrefsStore {
  public:
    /// Where the web platform mounts the persistent file system.
    static constexpr const char* kFolder = "/persistent";

    /// Opens (or makes) `kFolder`/prefs.sqlite; the file system must be mounted and loaded.
    explicit IdbfsPrefsStore(Log& log);

    static std::string defaultPath();

    void setInt(const std::string& key, std::int32_t value) override;
    void setFloat(const std::string& key, float value) override;
    void setString(const std::string& key, const std::string& value) override;
    std::int32_t getInt(const std::string& key) const override { return store_.getInt(key); }
    float getFloat(const std::string& key) const override { return store_.getFloat(key); }
    std::string getString(const std::string& key) const override { return store_.getString(key); }
    bool hasKey(const std::string& key) const override { return store_.hasKey(key); }

    /// Copies the store's file to localStorage and starts a sync of the file system to
    /// IndexedDB (or asks for one after the one under way).
    static void sync();

  private:
    SqlitePrefsStore store_;
};

}  // namespace engine
