#include "app/common/MatchRecorder.h"

#include <filesystem>
#include <fstream>

#include "app/common/GameProgram.h"
#include "app/common/MatchResultLine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/Replay.h"

namespace volandra::app {

MatchRecorder::MatchRecorder(GameProgram& program, double frameStep, std::string savePath)
    : program_(program), frameStep_(frameStep), savePath_(std::move(savePath)) {
    auto& input = program_.scene().system<engine::Input>();
    recorder_ = std::make_shared<engine::ReplayRecorder>(input.source());
    input.setSource(recorder_);
}

MatchRecorder::~MatchRecorder() = default;

void MatchRecorder::beforeFrame() {
    const engine::GameDescription& game = program_.game();
    const auto& pending = program_.scene().sceneManager().pendingLoad();
    if (pending && *pending == game.playerScene)
        begin();  // a match again while one is recorded (restarted) begins anew
}

void MatchRecorder::begin() {
    engine::Scene& scene = program_.scene();
    const engine::GameDescription& game = program_.game();
    program_.replays().forget();
    recorder_->stop();
    matchOverSeen_ = false;
    // The verifier starts at time scale 1, as every match does: one begun otherwise (none of
    // the game's screens leaves another) could not be played again.
    if (scene.time().timeScale != 1.0) {
        program_.log().info("volandra: this match is not recorded: it begins at time scale " +
                            std::to_string(scene.time().timeScale));
        return;
    }
    engine::Replay header;
    header.simulationVersion = game.simulationVersion;
    // A fresh scene's source is the program's seed's; a later match takes one of its own,
    // which its replay can name.
    if (scene.time().frameCount == 0) {
        header.seed = program_.seed();
    } else {
        header.seed = scene.random().bits();
        scene.random().reseed(header.seed);
    }
    header.difficulty = game.difficulty ? game.difficulty() : 0;
    header.frameSeconds = frameStep_;
    header.setFirstScreen(engine::ReplayScreen::of(scene.screen()));
    header.startSeconds = scene.time().time;
    recorder_->begin(std::move(header), &scene.system<engine::Input>(), &scene);
}

void MatchRecorder::afterFrame() {
    if (!recorder_->recording())
        return;
    engine::Scene& scene = program_.scene();
    const engine::GameDescription& game = program_.game();
    if (matchOverSeen_) {
        recorder_->stop();
        keep();
        return;
    }
    if (game.matchOver && game.matchOver(scene)) {
        matchOverSeen_ = true;
    } else if (program_.activeScene() != game.playerScene) {
        recorder_->stop();  // left for the menu: no match to keep
    }
}

void MatchRecorder::keep() {
    const engine::GameDescription& game = program_.game();
    engine::Log& log = program_.log();
    if (!recorder_->fault().empty()) {
        log.info("volandra: the match's replay is not kept: " + recorder_->fault());
        return;
    }
    const engine::Replay& replay = recorder_->replay();
    std::string bytes = engine::encode(replay);
    const std::int32_t score = game.matchScore ? game.matchScore() : 0;
    const double seconds = program_.scene().time().time - replay.startSeconds;
    log.info("volandra: match replay: " +
             resultLine(game.matchResult ? game.matchResult() : "", replay.frames, seconds));
    if (!savePath_.empty()) {
        // Written whole and then put in place, so that a reader never finds half a replay.
        const std::string partial = savePath_ + ".part";
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << bytes;
        std::error_code moved;
        if (out.flush() && (out.close(), true))
            std::filesystem::rename(partial, savePath_, moved);
        if (!out || moved)
            log.warning("volandra: cannot write the match's replay to " + savePath_);
    }
    program_.replays().keep({std::move(bytes), score});
}

}  // namespace volandra::app
