#pragma once
// A scene with nothing in it but what a case adds, stepped with exact frame times.

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"

namespace enginetest {

struct SceneFixture {
    engine::Log log;
    engine::Services services;
    engine::Scene scene{log, services};

    SceneFixture() { log.startCapture(); }

    void frames(int count, double dt) {
        for (int i = 0; i < count; ++i)
            scene.runFrame(dt);
    }
};

/// A shared list of what happened, in order, as "name:event" strings.
struct Journal {
    std::vector<std::string> entries;
    void add(const std::string& entry) { entries.push_back(entry); }
    void clear() { entries.clear(); }
};

}  // namespace enginetest
