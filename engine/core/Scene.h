#pragma once
// The running world: its objects and templates, its clock, random source, layers, routines,
// systems and scene manager, and the frame that drives them all.
//
// Frame order (runFrame):
//   1. a scene load asked for in the previous frame takes place;
//   2. input is read (systems' readInput);
//   3. start() on every enabled component of an active object that has not started;
//   4. physics: for each fixed step of 0.02 s the frame's game time covers, fixedUpdate() on
//      every component, the systems' physicsStep (simulation), afterPhysicsStep() on every
//      component, then the systems' deliverContacts (contact and trigger notifications);
//   5. update() on every enabled component of every active object;
//   6. waiting routines resume;
//   7. systems animate;
//   8. end of frame: destroyed objects go, delayed destructions that ran out go.
// Objects and components made during a stage get no calls of that stage: an object made during
// update starts on the next frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/CopyMap.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Screen.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"

namespace engine {

struct Services;

class Scene {
  public:
    /// `services` must outlive the scene. `seed` seeds the random source.
    Scene(Log& log, Services& services, std::uint64_t seed = 1);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    /// Destroying a scene that a SceneLink still points at is a bug (see SceneLink.h).
    ~Scene();

    // --- The frame -------------------------------------------------------------------------
    /// Runs one frame of `realSeconds` of real time, taken as it is (tests, --dt).
    void runFrame(double realSeconds);
    /// The window loop's frame time: a stall (the application in the background, a debugger)
    /// counts as at most Time::kMaxRealFrame.
    static double capRealFrame(double realSeconds);

    // --- Objects ---------------------------------------------------------------------------
    /// Makes an empty object under `parent` (a root when null). Under a template's object it
    /// becomes part of that template.
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    /// Makes a template whose root is called `name`; it lives until the scene is unloaded.
    Template& createTemplate(std::string name);
    /// The template called `name`, or nullptr.
    Template* findTemplate(std::string_view name) const;

    /// Deep-copies `original` (a template's root or a live object) into the world at a world
    /// position and rotation under `parent`. Every copied component runs awake() at once.
    GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);
    GameObject& instantiate(const Template& original, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);
    /// Copies at the original's own local pose.
    GameObject& instantiate(const Template& original, Transform* parent = nullptr);

    /// Destroys `object` and its children at the end of this frame.
    void destroy(GameObject& object);
    /// Destroys `object` and its children once `seconds` of game time have passed.
    void destroy(GameObject& object, double seconds);
    /// Takes `object` and its children out of the world at once: no more lookups, calls or
    /// contacts. Their memory goes at the end of the frame, so callers' references stay valid
    /// until then.
    void destroyNow(GameObject& object);
    /// Keeps the root of `object` when another scene is loaded.
    void dontDestroyOnLoad(GameObject& object);

    // --- Lookups (at the moment of use; nothing registers itself) ------------------------
    /// The first component of type T on an active object, or nullptr.
    template <typename T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    /// The same into `out` (cleared first), whose storage a caller that looks every frame
    /// keeps.
    template <typename T>
    void findObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    /// The first active object with `tag`, or nullptr.
    GameObject* findWithTag(std::string_view tag) const;
    /// Every active object with `tag`.
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    /// The first active object called `name`, or nullptr.
    GameObject* find(std::string_view name) const;
    /// Every object of the world in creation order, destroyed ones excluded.
    std::vector<GameObject*> objects() const;
    std::size_t objectCount() const { return objects_.size(); }

    // --- The scene's services -------------------------------------------------------------
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Log& log() const { return *log_; }
    Random& random() { return random_; }
    Services& services() const { return *services_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    Layers& layers() { return layers_; }
    const Layers& layers() const { return layers_; }
    RoutineScheduler& routines() { return routines_; }
    SceneManager& sceneManager() { return sceneManager_; }

    /// The system of type T, made on first use as T(Scene&).
    template <typename T>
    T& system();
    /// The system of type T if it has been made, or nullptr.
    template <typename T>
    T* findSystem() const;

    // --- The application -------------------------------------------------------------------
    /// Tells every component of every active object that the focus changed.
    void setApplicationFocus(bool hasFocus);
    bool hasFocus() const { return hasFocus_; }
    /// Asks the program to end after this frame.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

  private:
    friend class GameObject;
    friend class SceneLink;
    void stageLoadScene();
    void stageStart();
    void stagePhysics();
    void stageUpdate();
    void stageEndOfFrame();

    void markDestroyed(GameObject& object, bool now);
    void freeMarkedObjects();
    GameObject& copyHierarchy(const GameObject& original, Transform* parent, CopyMap& map,
                              std::vector<GameObject*>& made);
    void componentAttached(Component& component);

    Log* log_;
    Services* services_;
    Time time_;
    Random random_;
    Layers layers_;
    Screen screen_;
    SceneManager sceneManager_;
    RoutineScheduler routines_;
    // Systems outlive objects: objects' components may unregister from them when destroyed.
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    std::unordered_map<std::type_index, SceneSystem*> systemsByType_;
    std::vector<std::unique_ptr<Template>> templates_;
    std::vector<std::unique_ptr<GameObject>> objects_;

    /// The world's components of one looked-up type, in the order a scan of objects_ meets
    /// them (objects in creation order, then each object's components in order), each as its
    /// object and the component already cast to that type.
    struct TypedComponents {
        std::uint64_t structure = 0;  ///< structure_ when built; 0 = never built
        std::vector<std::pair<GameObject*, void*>> entries;
    };
    /// The type lookups' index: rebuilt on the first lookup of a type after the world's
    /// structure (its objects or their components) changed, so lookups between spawns cost a
    /// walk of the matches instead of a cast of every component. Active and destroyed flags are
    /// read at lookup time, so they need no bump.
    template <typename T>
    const std::vector<std::pair<GameObject*, void*>>& componentsOfType() const;
    /// Calls `call` on every component of every active object, in order.
    template <typename Call>
    void forEachComponentOfActiveObjects(Call call);
    /// Calls `call` on every enabled, started component of every active object, in order.
    template <typename Call>
    void forEachRunningComponent(Call call);
    void structureChanged() { ++structure_; }
    std::uint64_t structure_ = 1;
    mutable std::unordered_map<std::type_index, TypedComponents> typeIndex_;

    double fixedAccumulator_ = 0.0;
    int copying_ = 0;
    /// SceneLinks pointing at this scene from outside it; 0 when it is destroyed.
    int outsideLinks_ = 0;
    bool anyMarked_ = false;
    bool hasFocus_ = true;
    bool quitRequested_ = false;
};

template <typename T>
const std::vector<std::pair<GameObject*, void*>>& Scene::componentsOfType() const {
    TypedComponents& typed = typeIndex_[std::type_index(typeid(T))];
    if (typed.structure != structure_) {
        typed.entries.clear();
        for (const auto& object : objects_) {
            for (T* component : object->getComponents<T>())
                typed.entries.emplace_back(object.get(), component);
        }
        typed.structure = structure_;
    }
    return typed.entries;
}

template <typename T>
T* Scene::findObjectOfType(bool includeInactive) const {
    for (const auto& [object, component] : componentsOfType<T>()) {
        if (object->destroyed_ || (!includeInactive && !object->activeInHierarchy()))
            continue;
        return static_cast<T*>(component);
    }
    return nullptr;
}

template <typename T>
std::vector<T*> Scene::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> found;
    findObjectsOfType(found, includeInactive);
    return found;
}

template <typename T>
void Scene::findObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    for (const auto& [object, component] : componentsOfType<T>()) {
        if (object->destroyed_ || (!includeInactive && !object->activeInHierarchy()))
            continue;
        out.push_back(static_cast<T*>(component));
    }
}

template <typename T>
T& Scene::system() {
    if (T* existing = findSystem<T>())
        return *existing;
    auto made = std::make_unique<T>(*this);
    T& ref = *made;
    systemsByType_[std::type_index(typeid(T))] = made.get();
    systems_.push_back(std::move(made));
    return ref;
}

template <typename T>
T* Scene::findSystem() const {
    auto it = systemsByType_.find(std::type_index(typeid(T)));
    return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
}

}  // namespace engine
