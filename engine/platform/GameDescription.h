#pragma once
// What a game gives the programs that run it: its scenes, the one it opens with, where its
// static code keeps stored preferences, the assets it makes ahead of time, its part of a state
// dump, a built-in player with the end and the result of that player's run, and the advert
// backends of its own. The programs know the game only through this; every hook but
// registerScenes and firstScene may be left empty, and is then skipped.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/services/AdBackends.h"

namespace engine {

class InputSource;
class Log;
class OperatingSystem;
class PrefsStore;
class Scene;
class SceneManager;
class Settings;
class Trace;

/// A built-in player: the input source that plays, and the result of its run so far as one
/// line of "key value" pairs ("score 343 goals 1").
struct BuiltInPlayer {
    std::shared_ptr<InputSource> input;
    std::function<std::string()> result;
};

struct GameDescription {
    /// Registers every scene by its name; the order of registration is their build order.
    std::function<void(SceneManager&)> registerScenes;
    /// The scene a program opens with when it is not told another.
    std::string firstScene;
    /// Points the game's own access to stored preferences at `store`, or at none (nullptr)
    /// before the store goes.
    std::function<void(PrefsStore* store)> useStore;
    /// Makes the game's assets ahead of its first scene. Safe to run on a thread of its own
    /// while the program opens its window, as long as no scene of the game runs meanwhile.
    std::function<void()> preloadAssets;
    /// Adds the game's own state (global values, its stored preferences as it reads them) to a
    /// state dump, beside the scene's objects.
    std::function<void(nlohmann::json& state)> dumpState;
    /// A built-in player whose own choices follow `seed`.
    std::function<BuiltInPlayer(std::uint64_t seed)> makePlayer;
    /// The scene a built-in player's run opens with when the command line names none (the
    /// match, past the menus); empty for firstScene.
    std::string playerScene;
    /// Whether the match a built-in player plays is over (its run stops on the next frame).
    std::function<bool(Scene& scene)> matchOver;
    /// The result of the match just over as one line of "key value" pairs, read from the game
    /// itself rather than from a player ("score 343 goals 1 shots 9"): a replay's result.
    std::function<std::string()> matchResult;
    /// The score of the match just over, as the game hands it to its game-over screen.
    std::function<std::int32_t()> matchScore;

    /// Replays (engine/input/Replay.h). The version of the game's play, bumped whenever a change
    /// makes the same input play differently: a replay plays back only in its own version.
    std::uint32_t simulationVersion = 0;
    /// The longest match the game's rules allow, seconds of frames: a replay longer is refused.
    double longestMatchSeconds = 0.0;
    /// The difficulty the next match is played at, as the game stores it, and the way to set
    /// it (a replay's, before its match loads).
    std::function<std::int32_t()> difficulty;
    std::function<void(std::int32_t difficulty)> setDifficulty;
    /// From now on, puts the game's free-flight camera on the main camera of every scene that
    /// `scene` loads (the window's --free-camera).
    std::function<void(Scene& scene)> freeCamera;
    /// The game's own advert backends, for a program that shows adverts (the window, the
    /// browser's page), configured from `settings`. `log`, `trace` and `os` outlive them; `trace`
    /// and `os` may be null. Left empty, or in a program that shows none (the headless runner),
    /// the advert calls are recorded instead.
    std::function<std::unique_ptr<AdBackends>(const Settings& settings, Log& log, Trace* trace,
                                              OperatingSystem* os)>
        makeAdverts;
};

}  // namespace engine
