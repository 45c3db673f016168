#pragma once
// A physics test context: a scene with named layers, helpers that build only the bodies and
// colliders a case needs, and a recorder component that writes every notification it gets to
// a shared journal. Frames are stepped with exact frame times.

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physicstest {

/// Layers of the test table.
inline constexpr int kTable = 8;
inline constexpr int kWall = 9;
inline constexpr int kBall = 10;
inline constexpr int kRod = 11;
inline constexpr int kGhost = 12;

/// One notification as a component saw it.
struct Event {
    std::string receiver;
    std::string kind;  // "enter", "exit" or "trigger"
    std::string other;
    std::string layerName;
    std::string thisCollider;
    engine::Vec3 normal{0.0f};
};

/// Writes every contact and trigger notification of its object to `journal`.
class Recorder : public engine::Component {
  public:
    std::vector<Event>* journal = nullptr;

    void onCollisionEnter(const engine::Collision& c) override { add("enter", c); }
    void onCollisionExit(const engine::Collision& c) override { add("exit", c); }
    void onTriggerEnter(engine::Collider& other) override {
        journal->push_back({gameObject().name(), "trigger", other.gameObject().name(), "", "", {}});
    }
    bool handlesTriggerEnter() const override { return true; }

  private:
    void add(const char* kind, const engine::Collision& c) {
        Event e{gameObject().name(),
                kind,
                c.gameObject->name(),
                c.layerName,
                c.thisCollider ? c.thisCollider->gameObject().name() : "",
                {}};
        if (!c.contacts.empty())
            e.normal = c.contacts.front().normal;
        journal->push_back(e);
    }
};

struct PhysicsTestContext {
    engine::Log log;
    engine::Services services;
    engine::Scene scene{log, services};
    std::vector<Event> journal;

    PhysicsTestContext() {
        log.startCapture();
        scene.layers().define(kTable, "Mesa");
        scene.layers().define(kWall, "ReboteMesa");
        scene.layers().define(kBall, "Bola");
        scene.layers().define(kRod, "Barras");
        scene.layers().define(kGhost, "Fantasma");
    }

    engine::PhysicsWorld& world() { return scene.system<engine::PhysicsWorld>(); }

    /// A static box (or one under `parent`), with a recorder.
    engine::GameObject& box(const std::string& name, int layer, engine::Vec3 center,
                            engine::Vec3 size, float bounciness = 0.0f,
                            engine::Transform* parent = nullptr) {
        engine::GameObject& object = scene.createObject(name, parent);
        object.setLayer(layer);
        object.transform().setPosition(center);
        auto& collider = object.addComponent<engine::BoxCollider>();
        collider.setSize(size);
        engine::PhysicMaterial material;
        material.bounciness = bounciness;
        material.friction = 0.2f;
        collider.setMaterial(material);
        object.addComponent<Recorder>().journal = &journal;
        return object;
    }

    /// A dynamic ball with a recorder.
    engine::GameObject& ball(const std::string& name, engine::Vec3 position, float radius,
                             engine::Vec3 velocity = engine::Vec3(0.0f), bool gravity = true,
                             float bounciness = 0.6f) {
        engine::GameObject& object = scene.createObject(name);
        object.setLayer(kBall);
        object.transform().setPosition(position);
        auto& body = object.addComponent<engine::Rigidbody>();
        body.setMass(0.03f);
        body.setUseGravity(gravity);
        body.setVelocity(velocity);
        auto& sphere = object.addComponent<engine::SphereCollider>();
        sphere.setRadius(radius);
        engine::PhysicMaterial material;
        material.bounciness = bounciness;
        material.friction = 0.05f;
        sphere.setMaterial(material);
        object.addComponent<Recorder>().journal = &journal;
        return object;
    }

    /// A table top whose upper face is at y = 0, with four walls of `wallThickness` around
    /// x, z in [-half, half].
    void walledTable(float half, float wallThickness, float bounciness = 0.7f) {
        box("Mesa", kTable, {0.0f, -0.025f, 0.0f}, {2.0f * half + 0.2f, 0.05f, 2.0f * half + 0.2f});
        const float h = 0.1f;
        const float o = half + wallThickness / 2.0f;
        const float l = 2.0f * half + 2.0f * wallThickness;
        box("ParedXMas", kWall, {o, h / 2.0f, 0.0f}, {wallThickness, h, l}, bounciness);
        box("ParedXMenos", kWall, {-o, h / 2.0f, 0.0f}, {wallThickness, h, l}, bounciness);
        box("ParedZMas", kWall, {0.0f, h / 2.0f, o}, {l, h, wallThickness}, bounciness);
        box("ParedZMenos", kWall, {0.0f, h / 2.0f, -o}, {l, h, wallThickness}, bounciness);
    }

    void frames(int count, double dt = 0.02) {
        for (int i = 0; i < count; ++i)
            scene.runFrame(dt);
    }

    /// Events whose receiver, kind and other object match (empty strings match anything).
    int count(const std::string& receiver, const std::string& kind,
              const std::string& other = "") const {
        int n = 0;
        for (const Event& e : journal) {
            if ((receiver.empty() || e.receiver == receiver) && e.kind == kind &&
                (other.empty() || e.other == other))
                ++n;
        }
        return n;
    }
};

}  // namespace physicstest
