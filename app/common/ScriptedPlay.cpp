#include "app/common/ScriptedPlay.h"

#include <cstdint>
#include <stdexcept>

#include "common/RegularFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"

namespace volandra::app {

namespace {

/// Whether an active, enabled component of the scene has not had its start() yet.
bool awaitsStart(const engine::Scene& scene) {
    for (const engine::GameObject* object : scene.objects()) {
        for (const auto& component : object->components()) {
            // Components that are disabled or on inactive objects don't count, or one that stays
            // off would make the scene look unready indefinitely.
            if (!component->started() && component->isActiveAndEnabled())
                return true;
        }
    }
    return false;
}

/// The bot until the match is over, then the script.
class BotThenScript : public engine::InputSource {
  public:
    BotThenScript(std::shared_ptr<engine::InputSource> bot,
                  std::shared_ptr<engine::ScriptedInputSource> script,
                  std::function<bool(engine::Scene&)> matchOver)
        : bot_(std::move(bot)), script_(std::move(script)), matchOver_(std::move(matchOver)) {}
    void poll(engine::Input& input, engine::Scene& scene) override {
        // The switch is one way: once scripted_ is set, matchOver_ is not asked again, so a new
        // match does not bring the bot back. The script gets its first poll in this same call, and
        // none before it, which is why its times count from here.
        if (!scripted_ && matchOver_(scene)) {
            scripted_ = true;
            input.releasePointer();  // whatever the player held goes up
        }
        if (scripted_)
            script_->poll(input, scene);
        else
            bot_->poll(input, scene);
    }

  private:
    std::shared_ptr<engine::InputSource> bot_;
    std::shared_ptr<engine::ScriptedInputSource> script_;
    std::function<bool(engine::Scene&)> matchOver_;
    bool scripted_ = false;
};

}  // namespace

std::vector<engine::ScriptEvent> readInputScript(const std::string& path) {
    const FileRead file = readRegularFile(path, {"input script", kMaxInputScriptBytes});
    if (!file.ok())
        throw std::runtime_error(file.error);
    return engine::ScriptedInputSource::parse(file.text);
}

std::shared_ptr<engine::ScriptedInputSource> scriptedPlay(std::vector<engine::ScriptEvent> script,
                                                          engine::Scene& scene) {
    auto source = std::make_shared<engine::ScriptedInputSource>(std::move(script));
    // Shared by clicks and slider moves: a line held back once waits no longer than a frame.
    auto heldOnFrame = std::make_shared<std::uint64_t>(0);
    auto waitForStart = [&scene, heldOnFrame] {
        const std::uint64_t frame = scene.time().frameCount;
        const bool heldLastFrame = *heldOnFrame != 0 && *heldOnFrame + 1 == frame;
        if (!heldLastFrame && awaitsStart(scene)) {
            *heldOnFrame = frame;
            return true;
        }
        return false;
    };
    // The handlers belong to the source, so it outlives every call of theirs.
    engine::ScriptedInputSource* self = source.get();
    // A line that meets nothing to act on is a script that does not fit the game (a misspelt
    // name): the run ends there rather than passing without having done what it says.
    auto abandon = [&scene, self](const std::string& why) {
        self->abandon(why);
        scene.requestQuit();
    };
    source->onSlider = [&scene, waitForStart, abandon](const std::string& name, float value) {
        if (waitForStart())
            return false;
        for (engine::Slider* slider : scene.findObjectsOfType<engine::Slider>()) {
            if (slider->gameObject().name() == name) {
                if (!slider->interactable)
                    scene.log().warning("slider: \"" + name + "\" is not interactable");
                else
                    slider->setValue(value);
                return true;
            }
        }
        abandon("slider: no active slider called \"" + name + "\"");
        return true;
    };
    source->onClick = [&scene, waitForStart, abandon](const std::string& name) {
        if (waitForStart())
            return false;
        for (engine::Button* button : scene.findObjectsOfType<engine::Button>()) {
            if (button->gameObject().name() == name) {
                // A player cannot reach a button under an advert or a panel that holds the input.
                const auto* ui = scene.findSystem<engine::UiSystem>();
                if (ui && ui->coveredByModal(*button))
                    scene.log().warning("click: button \"" + name + "\" is covered");
                else if (!button->click())
                    scene.log().warning("click: button \"" + name + "\" is not interactable");
                return true;
            }
        }
        abandon("click: no active button called \"" + name + "\"");
        return true;
    };
    source->onFocus = [&scene](bool hasFocus) { scene.setApplicationFocus(hasFocus); };
    source->onType = [&scene, waitForStart](const std::string& text) {
        if (waitForStart())
            return false;
        // The field with the focus, else the scene's first, which takes the focus as a tap
        // would give it.
        const auto* ui = scene.findSystem<engine::UiSystem>();
        engine::InputField* field = ui ? ui->focusedField() : nullptr;
        if (!field)
            field = scene.findObjectOfType<engine::InputField>();
        if (!field) {
            scene.log().error("type: the scene has no active text field");
            return true;
        }
        field->focus();
        field->type(text);
        return true;
    };
    source->onQuit = [&scene] { scene.requestQuit(); };
    return source;
}

std::shared_ptr<engine::InputSource> botThenScript(
    std::shared_ptr<engine::InputSource> bot, std::shared_ptr<engine::ScriptedInputSource> script,
    std::function<bool(engine::Scene&)> matchOver) {
    return std::make_shared<BotThenScript>(std::move(bot), std::move(script), std::move(matchOver));
}

}  // namespace volandra::app
