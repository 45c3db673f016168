#pragma once
// A scene with Input and the UiSystem made in program order, a canvas on a 1080 x 1920 screen,
// and a frame-by-frame pointer: each call to a pointer method describes the next frame.

#include <deque>
#include <functional>
#include <memory>

#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace engine::testing {

class QueuedInputSource : public InputSource {
  public:
    std::deque<std::function<void(Input&)>> frames;
    void poll(Input& input, Scene&) override {
        if (frames.empty())
            return;
        frames.front()(input);
        frames.pop_front();
    }
};

struct UiTestContext {
    Log log;
    Services services;
    Scene scene{log, services};
    std::shared_ptr<QueuedInputSource> source = std::make_shared<QueuedInputSource>();
    GameObject& canvas;

    UiTestContext() : canvas(scene.createObject("Canvas")) {
        scene.system<Input>().setSource(source);
        scene.system<UiSystem>();
        canvas.addComponent<Canvas>();
    }

    /// A widget of type T centred at `centre` with `size`, under `parent` (the canvas by default).
    template <typename T>
    T& add(const char* name, Vec2 centre, Vec2 size, GameObject* parent = nullptr) {
        GameObject& object = scene.createObject(name, &(parent ? *parent : canvas).transform());
        object.transform().setPosition(Vec3(centre, 0.0f));
        T& widget = object.addComponent<T>();
        widget.size = size;
        return widget;
    }

    void frame(std::function<void(Input&)> input = {}) {
        source->frames.push_back(input ? std::move(input) : [](Input&) {});
        scene.runFrame(1.0 / 60.0);
    }
    void press(Vec2 p) {
        frame([p](Input& in) { in.pressPointer(p); });
    }
    void move(Vec2 p) {
        frame([p](Input& in) { in.movePointer(p); });
    }
    void release(Vec2 p) {
        frame([p](Input& in) {
            in.movePointer(p);
            in.releasePointer();
        });
    }
    void tap(Vec2 p) {
        press(p);
        release(p);
    }
};

}  // namespace engine::testing
