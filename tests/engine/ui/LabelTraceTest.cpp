/*
 * Runs a small scene frame by frame and checks which label events LabelTrace leaves in the trace.
 * The fixture puts the trace in the scene's services and creates the system, after which every
 * runFrame may add events. The test changes one thing between frames and at the end compares the
 * whole list, read back as "object:text".
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Trace.h"
#include "engine/ui/LabelTrace.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

struct Escena {
    // Declared before the scene, so destroyed after it: the scene is built on the log and the
    // services.
    Log log;
    Trace trace;
    Services services;
    std::unique_ptr<Scene> scene;
    Escena() {
        services.trace = &trace;
        scene = std::make_unique<Scene>(log, services);
        // The clock is the scene's own time, so it can be set only once the scene exists.
        trace.setClock(&scene->time());
        scene->system<LabelTrace>();
    }
    /// "object:text" of every label event so far.
    std::vector<std::string> vistos() const {
        std::vector<std::string> out;
        for (const auto& e : trace.eventsOf("label"))
            out.push_back(e["object"].get<std::string>() + ":" + e["text"].get<std::string>());
        return out;
    }
};

TEST(LabelTrace, RecordsNewAndChangedLabelsOnceAndLabelsThatComeBack) {
    Escena e;
    GameObject& reloj = e.scene->createObject("Reloj");
    Text& texto = reloj.addComponent<Text>();
    texto.text = "30";
    e.scene->runFrame(0.1);
    e.scene->runFrame(0.1);  // unchanged: nothing new
    texto.text = "29";
    e.scene->runFrame(0.1);
    texto.color = {1.0f, 0.0f, 0.0f, 1.0f};  // the colour alone is a change too
    e.scene->runFrame(0.1);
    reloj.setActive(false);
    e.scene->runFrame(0.1);
    reloj.setActive(true);  // shown again: recorded again
    e.scene->runFrame(0.1);
    GameObject& otra = e.scene->createObject("Etiqueta");
    otra.addComponent<Text>().text = "+10";
    // The destroyed label leaves no event of its own.
    e.scene->destroy(reloj);
    e.scene->runFrame(0.1);
    EXPECT_EQ(e.vistos(), (std::vector<std::string>{"Reloj:30", "Reloj:29", "Reloj:29", "Reloj:29",
                                                    "Etiqueta:+10"}));
    const auto eventos = e.trace.eventsOf("label");
    EXPECT_EQ(eventos[2]["color"], nlohmann::json({1.0, 0.0, 0.0, 1.0}));
    // Frames count from 1: "30" was shown in frames 1 and 2, so "29" is recorded in frame 3.
    EXPECT_EQ(eventos[1]["frame"], 3);
}

}  // namespace
}  // namespace engine
