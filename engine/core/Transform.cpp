/*
 * Stores each pose relative to the parent and derives world values by walking up the parent chain.
 * World setters solve for the local value and go through the local setters, which call touch to
 * take a new stamp from a shared clock. localToWorld compares the newest stamp on the chain with
 * the one its cached matrix was built at, so moving a parent makes its descendants' matrices stale
 * without visiting them.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void Transform::setLocalPosition(Vec3 position) {
    localPosition_ = position;
    touch();
}

void Transform::setLocalRotation(Quat rotation) {
    localRotation_ = glm::normalize(rotation);
    touch();
}

void Transform::setLocalScale(Vec3 scale) {
    localScale_ = scale;
    touch();
}

namespace {
// Stamps start at 1 so that 0 can mean "never cached". Transforms live on the main thread, but
// tests may run scenes on several threads at once: the clock is atomic.
std::atomic<std::uint64_t> transformClock{0};
}  // namespace

std::uint64_t Transform::nextStamp() {
    return transformClock.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Transform::touch() {
    ++version_;
    stamp_ = nextStamp();
}

std::uint64_t Transform::chainStamp() const {
    std::uint64_t newest = stamp_;
    for (const Transform* up = parent_; up; up = up->parent_)
        newest = std::max(newest, up->stamp_);
    return newest;
}

Mat4 Transform::localToWorld() const {
    const std::uint64_t stamp = chainStamp();
    // With the parent at stamp 5 and this transform at 3, the matrix is cached at 5; moving the
    // parent gives it a later stamp such as 9, which no longer matches. Stamps start at 1, so the
    // initial 0 never does.
    if (stamp == worldCacheStamp_)
        return worldCache_;
    const Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                       glm::scale(Mat4(1.0f), localScale_);
    worldCache_ = parent_ ? parent_->localToWorld() * local : local;
    worldCacheStamp_ = stamp;
    return worldCache_;
}

Vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    return Vec3(localToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.0f));
}

void Transform::setPosition(Vec3 position) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(position) : position);
}

void Transform::setRotation(Quat rotation) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * rotation : rotation);
}

void Transform::setPositionAndRotation(Vec3 position, Quat rotation) {
    setPosition(position);
    setRotation(rotation);
}

void Transform::rotateAround(Vec3 worldAxis, float degrees) {
    const Quat turn = angleAxis(degrees, worldAxis);
    setRotation(turn * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    const Vec3 direction = target - position();
    if (glm::length(direction) < 1e-6f)
        return;
    const Vec3 f = glm::normalize(direction);
    Vec3 r = glm::cross(worldUp, f);
    // Looking straight along worldUp makes the cross product vanish, and normalizing it would
    // divide by zero, so the right axis stands in for up.
    if (glm::length(r) < 1e-6f)
        r = glm::cross(kRight, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);  // columns: right, up, forward
    setRotation(glm::quat_cast(basis));
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    // Parenting to itself or to a descendant would make a loop, and the walks up to the root would
    // never end.
    if (parent == parent_ || parent == this || (parent && parent->isChildOf(*this)))
        return;
    // The world pose must be read before parent_ changes, since it is derived through the old
    // parent.
    const Vec3 worldPosition = position();
    const Quat worldRotation = rotation();
    const Vec3 worldScale = lossyScale();
    if (parent_)
        parent_->detachChild(this);
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    touch();
    if (keepWorld) {
        setPosition(worldPosition);
        setRotation(worldRotation);
        const Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        // World scale 6 under a parent of scale 2 gives local scale 3.
        setLocalScale(worldScale / parentScale);
    }
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor)
            return true;
    }
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

void Transform::detachChild(Transform* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

}  // namespace engine
