#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/CopyMap.h"

namespace engine {

namespace {
// Tolerance on the fixed-step accumulator, so that frame times that are whole multiples of the
// step (0.02, 0.04 ...) give exactly that many steps despite rounding.
constexpr double kStepTolerance = 1e-9;
}  // namespace

// The log is kept by address, here and in the routine scheduler, so it must outlive the scene.
Scene::Scene(Log& log, Services& services, std::uint64_t seed)
    : log_(&log), services_(&services), random_(seed), sceneManager_(log), routines_(log) {}

Scene::~Scene() {
    // Objects first (their components unregister from systems and cancel routines), then
    // templates, then routines that belonged to nobody still alive.
    // The index is marked stale before each object goes, so a lookup from a destructor never
    // meets the object being destroyed.
    while (!objects_.empty()) {
        structureChanged();
        objects_.pop_back();
    }
    templates_.clear();
    routines_.cancelAll();
    // Checked once the scene's own objects have gone: a link that one of them held (a card
    // sharing its advert service's context) went with it.
    VOLANDRA_ASSERT(outsideLinks_ == 0,
                    "a scene destroyed while something outside it still points at it (a "
                    "service's setScene not cleared first)");
}

double Scene::capRealFrame(double realSeconds) {
    // Written as a negated comparison so that NaN, which fails every ordered comparison, yields 0
    // just as a negative time does.
    if (!(realSeconds >= 0.0))
        return 0.0;
    return std::min(realSeconds, Time::kMaxRealFrame);
}

// --- The frame ------------------------------------------------------------------------------

void Scene::runFrame(double realSeconds) {
    if (!(realSeconds >= 0.0))
        realSeconds = 0.0;
    // The count must advance before beginFrame(), since waits are stamped with it. A wait begun in
    // the update of frame 7 is stamped 7, resumeDue() skips it in that frame, and it is first
    // checked in frame 8.
    time_.frameCount += 1;
    time_.unscaledDeltaTime = realSeconds;
    // Game time is scaled while the unscaled and real clocks are not. With a timeScale of 0,
    // update() still runs, but no physics step falls due and timed waits and delayed destructions
    // stand still.
    time_.deltaTime = realSeconds * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.timeSinceLevelLoad += time_.deltaTime;
    time_.realtimeSinceStartup += realSeconds;
    routines_.beginFrame(time_.frameCount, time_.time);

    stageLoadScene();
    for (auto& system : systems_)
        system->readInput();
    stageStart();
    stagePhysics();
    stageUpdate();
    routines_.resumeDue(time_.frameCount, time_.time);
    for (auto& system : systems_)
        system->animate(time_.deltaTime);
    stageEndOfFrame();
}

void Scene::stageLoadScene() {
    std::optional<std::string> request = sceneManager_.takePendingLoad();
    if (!request)
        return;
    for (auto& system : systems_)
        system->sceneUnloading();
    for (auto& object : objects_) {
        GameObject& root = object->transform().root().gameObject();
        if (!root.survives_)
            markDestroyed(*object, true);
    }
    freeMarkedObjects();
    templates_.clear();
    for (auto& system : systems_)
        system->sceneUnloaded();
    fixedAccumulator_ = 0.0;
    time_.timeSinceLevelLoad = 0.0;
    screen_.keepAwake = false;  // a scene's request goes with it
    if (const SceneManager::Builder* build = sceneManager_.builder(*request))
        (*build)(*this);
}

template <typename Call>
void Scene::forEachComponentOfActiveObjects(Call call) {
    // Objects and components made during the pass are left for the next one: the counts are
    // taken first, and new entries only ever go at the ends of the lists. An object switched
    // off by one of its components gets no further calls in this pass.
    const std::size_t objectCount = objects_.size();
    // Walked by index because a call may create objects and make the list reallocate. The
    // GameObject reference survives that, since the list holds pointers.
    for (std::size_t i = 0; i < objectCount; ++i) {
        GameObject& object = *objects_[i];
        if (!object.activeInHierarchy())
            continue;
        const std::size_t componentCount = object.components_.size();
        for (std::size_t c = 0; c < componentCount; ++c) {
            call(*object.components_[c]);
            if (!object.activeInHierarchy())
                break;
        }
    }
}

template <typename Call>
void Scene::forEachRunningComponent(Call call) {
    forEachComponentOfActiveObjects([&call](Component& component) {
        // Both flags are read just before each call, so a component disabled by an earlier one in
        // the same pass is skipped.
        if (component.enabled_ && component.started_)
            call(component);
    });
}

void Scene::stageStart() {
    forEachComponentOfActiveObjects([](Component& component) {
        // A disabled component stays unstarted and is looked at again each frame, so its start()
        // runs on the first frame that finds it enabled.
        if (component.started_ || !component.enabled_)
            return;
        component.started_ = true;
        component.start();
    });
}

void Scene::stagePhysics() {
    fixedAccumulator_ += time_.deltaTime;
    const double step = Time::kFixedStep;
    while (fixedAccumulator_ + kStepTolerance >= step) {
        fixedAccumulator_ -= step;
        time_.fixedTime += step;
        forEachRunningComponent([](Component& component) { component.fixedUpdate(); });
        for (auto& system : systems_)
            system->physicsStep(step);
        forEachRunningComponent([](Component& component) { component.afterPhysicsStep(); });
        for (auto& system : systems_)
            system->deliverContacts();
    }
    if (fixedAccumulator_ < 0.0)
        fixedAccumulator_ = 0.0;
}

void Scene::stageUpdate() {
    // Components made during fixedUpdate() are already in the list but have not started, so they
    // are passed over until the next frame.
    forEachRunningComponent([](Component& component) { component.update(); });
}

void Scene::stageEndOfFrame() {
    const double now = time_.time;
    for (auto& object : objects_) {
        // Deadlines are in game time. Children are marked along with their parent, whatever later
        // deadline they have themselves.
        if (!object->pendingDestroy_ && object->destroyAt_ <= now + 1e-9)
            markDestroyed(*object, false);
    }
    // Quiet frames skip the rebuild of the list, which also keeps the type index valid.
    if (anyMarked_)
        freeMarkedObjects();
}

// --- Objects --------------------------------------------------------------------------------

GameObject& Scene::createObject(std::string name, Transform* parent) {
    // An object under a template's object is stored in the template instead of the world list, so
    // frame passes and lookups do not meet it.
    Template* owner = parent ? parent->gameObject().owningTemplate() : nullptr;
    auto object = std::make_unique<GameObject>(*this, std::move(name), owner);
    GameObject& ref = *object;
    if (owner) {
        owner->objects_.push_back(std::move(object));
    } else {
        objects_.push_back(std::move(object));
        structureChanged();
    }
    if (parent)
        ref.transform().setParent(parent, false);
    return ref;
}

Template& Scene::createTemplate(std::string name) {
    templates_.push_back(std::make_unique<Template>(*this, std::move(name)));
    return *templates_.back();
}

Template* Scene::findTemplate(std::string_view name) const {
    // When names repeat, the template made first is returned.
    for (const auto& t : templates_) {
        if (t->name() == name)
            return t.get();
    }
    return nullptr;
}

void Scene::componentAttached(Component& component) {
    // Bumped before awake() so that a type lookup made from there already finds this component.
    structureChanged();
    // Template components are not awoken here. During a copy the call is put off, because the
    // hierarchy is still incomplete; instantiate() makes it afterwards.
    if (component.gameObject().inTemplate() || copying_ > 0)
        return;
    component.awoken_ = true;
    component.awake();
}

// Copies depth first, each parent before its children, and records every original and copy pair in
// the map. A delayed destruction or a survival mark on the original is not carried over.
GameObject& Scene::copyHierarchy(const GameObject& original, Transform* parent, CopyMap& map,
                                 std::vector<GameObject*>& made) {
    auto object = std::make_unique<GameObject>(*this, original.name_, nullptr);
    GameObject& copy = *object;
    objects_.push_back(std::move(object));
    structureChanged();
    copy.tag_ = original.tag_;
    copy.layer_ = original.layer_;
    copy.activeSelf_ = original.activeSelf_;
    if (parent)
        copy.transform_.setParent(parent, false);
    copy.transform_.setLocalPosition(original.transform_.localPosition());
    copy.transform_.setLocalRotation(original.transform_.localRotation());
    copy.transform_.setLocalScale(original.transform_.localScale());
    map.add(original, copy);
    made.push_back(&copy);
    for (const auto& component : original.components_) {
        // A copy is asked of a component type that has none: a bug where checks are on; left out
        // with an error in the log where they are not.
        VOLANDRA_ASSERT(component->cloner_ != nullptr,
                        "copying a component whose type has no copy constructor");
        if (!component->cloner_) {
            log_->error("component of '" + original.name_ + "' cannot be copied; left out");
            continue;
        }
        std::unique_ptr<Component> cloned = component->cloner_(*component);
        // Passed on so that the copy can itself be copied later.
        cloned->cloner_ = component->cloner_;
        Component& clonedRef = *cloned;
        copy.attach(std::move(cloned));
        map.add(*component, clonedRef);
    }
    for (Transform* child : original.transform_.children()) {
        copyHierarchy(child->gameObject(), &copy.transform_, map, made);
    }
    return copy;
}

// Works in three passes: copy the tree, let each component see the complete map through
// onCopied(), then awaken. Since the map is full before the second pass, a component can look up
// the copy of any object in the tree, even one copied after it.
GameObject& Scene::instantiate(const GameObject& original, Vec3 position, Quat rotation,
                               Transform* parent) {
    CopyMap map;
    std::vector<GameObject*> made;
    ++copying_;
    GameObject& copy = copyHierarchy(original, parent, map, made);
    --copying_;
    // The world pose replaces the root's copied local position and rotation; its local scale is
    // kept.
    copy.transform_.setPosition(position);
    copy.transform_.setRotation(rotation);
    for (GameObject* object : made) {
        for (auto& component : object->components_)
            component->onCopied(map);
    }
    for (GameObject* object : made) {
        // The count is taken first because awake() may add components, which componentAttached()
        // handles by itself.
        const std::size_t count = object->components_.size();
        for (std::size_t c = 0; c < count; ++c) {
            Component& component = *object->components_[c];
            if (component.awoken_)
                continue;
            component.awoken_ = true;
            component.awake();
        }
    }
    return copy;
}

GameObject& Scene::instantiate(const Template& original, Vec3 position, Quat rotation,
                               Transform* parent) {
    return instantiate(original.root(), position, rotation, parent);
}

GameObject& Scene::instantiate(const Template& original, Transform* parent) {
    const Transform& t = original.root().transform();
    if (!parent)
        return instantiate(original.root(), t.localPosition(), t.localRotation(), nullptr);
    // The general overload takes a world pose, so the root's local pose is first converted through
    // the parent. Under an unrotated, unscaled parent at (10, 0, 0), a local (1, 0, 0) becomes
    // (11, 0, 0).
    return instantiate(original.root(), parent->transformPoint(t.localPosition()),
                       parent->rotation() * t.localRotation(), parent);
}

void Scene::destroy(GameObject& object) {
    if (object.inTemplate())
        return;
    // Only the pending flag is set, so objects() goes on listing the object until the end of the
    // frame, unlike after destroyNow().
    object.pendingDestroy_ = true;
    for (Transform* child : object.transform().children())
        destroy(child->gameObject());
    anyMarked_ = true;
}

void Scene::destroy(GameObject& object, double seconds) {
    if (seconds <= 0.0) {
        destroy(object);
        return;
    }
    if (object.inTemplate())
        return;
    // The earliest deadline wins: asking for 5 seconds and then 2 gives 2, and a later, longer
    // request does not postpone it.
    object.destroyAt_ = std::min(object.destroyAt_, time_.time + seconds);
}

void Scene::destroyNow(GameObject& object) {
    if (object.inTemplate())
        return;
    markDestroyed(object, true);
}

void Scene::markDestroyed(GameObject& object, bool now) {
    object.pendingDestroy_ = true;
    if (now)
        object.destroyed_ = true;
    anyMarked_ = true;
    for (Transform* child : object.transform().children())
        markDestroyed(child->gameObject(), now);
}

void Scene::freeMarkedObjects() {
    // Cleared first, so that a destroy() made from a destructor below raises it again for the next
    // end of frame.
    anyMarked_ = false;
    // A child of a surviving parent can be marked alone: detach marked objects from unmarked
    // parents first, then free children before parents.
    for (auto& object : objects_) {
        if (!object->pendingDestroy_)
            continue;
        object->destroyed_ = true;
        Transform* parent = object->transform_.parent();
        if (parent && !parent->gameObject().pendingDestroy_) {
            // Without this the surviving parent would keep a pointer to a freed transform.
            parent->detachChild(&object->transform_);
            object->transform_.parent_ = nullptr;
        }
    }
    // Doomed objects leave the world list before any destructor runs, so a lookup from a
    // destructor meets only kept ones. The split preserves creation order in both lists.
    std::vector<std::unique_ptr<GameObject>> doomed;
    std::vector<std::unique_ptr<GameObject>> kept;
    kept.reserve(objects_.size());
    for (auto& object : objects_) {
        (object->pendingDestroy_ ? doomed : kept).push_back(std::move(object));
    }
    objects_ = std::move(kept);
    structureChanged();
    // Children were made after their parents (or copied after them), so freeing newest first
    // frees every child before its parent.
    while (!doomed.empty())
        doomed.pop_back();
}

void Scene::dontDestroyOnLoad(GameObject& object) {
    object.transform().root().gameObject().survives_ = true;
}

// --- Lookups --------------------------------------------------------------------------------

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (const auto& object : objects_) {
        if (object->tag_ == tag && object->activeInHierarchy())
            return object.get();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    for (const auto& object : objects_) {
        if (object->tag_ == tag && object->activeInHierarchy())
            found.push_back(object.get());
    }
    return found;
}

GameObject* Scene::find(std::string_view name) const {
    for (const auto& object : objects_) {
        if (object->name_ == name && object->activeInHierarchy())
            return object.get();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::objects() const {
    std::vector<GameObject*> all;
    all.reserve(objects_.size());
    for (const auto& object : objects_) {
        // Inactive objects are included, and the result can be shorter than objectCount(), which
        // also counts objects destroyed but not yet freed.
        if (!object->destroyed_)
            all.push_back(object.get());
    }
    return all;
}

// --- The application ------------------------------------------------------------------------

void Scene::setApplicationFocus(bool hasFocus) {
    hasFocus_ = hasFocus;
    for (auto& system : systems_)
        system->applicationFocusChanged(hasFocus);
    const std::size_t objectCount = objects_.size();
    for (std::size_t i = 0; i < objectCount; ++i) {
        GameObject& object = *objects_[i];
        if (!object.activeInHierarchy())
            continue;
        const std::size_t componentCount = object.components_.size();
        for (std::size_t c = 0; c < componentCount; ++c)
            object.components_[c]->onApplicationFocus(hasFocus);
    }
}

}  // namespace engine
