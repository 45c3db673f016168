#pragma once
// Position, rotation and scale of a GameObject relative to its parent, and the parent-child
// hierarchy. World values are derived from the chain of parents on every read; setting a world
// value solves for the local one. Rotations follow the convention of Math.h.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner), stamp_(nextStamp()) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // Local values, relative to the parent (world values when there is none).
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return rotationToEuler(localRotation_); }
    void setLocalPosition(Vec3 position);
    void setLocalRotation(Quat rotation);
    void setLocalScale(Vec3 scale);
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(eulerToRotation(degrees)); }

    // World values.
    Vec3 position() const;
    Quat rotation() const;
    /// World scale, ignoring any skew that rotated parents with uneven scales would give.
    Vec3 lossyScale() const;
    Vec3 eulerAngles() const { return rotationToEuler(rotation()); }
    void setPosition(Vec3 position);
    void setRotation(Quat rotation);
    void setEulerAngles(Vec3 degrees) { setRotation(eulerToRotation(degrees)); }
    void setPositionAndRotation(Vec3 position, Quat rotation);

    /// The object's +z, +x and +y axes in world space.
    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }

    /// Moves by `offset` in world space.
    void translate(Vec3 offset) { setPosition(position() + offset); }
    /// Turns by Euler angles `degrees` about the object's own axes.
    void rotate(Vec3 degrees) { setLocalRotation(localRotation_ * eulerToRotation(degrees)); }
    /// Turns by `degrees` about a world axis through the object's position.
    void rotateAround(Vec3 worldAxis, float degrees);
    /// Turns so that forward points at `target`, with up kept as close to +y as it can be.
    void lookAt(Vec3 target, Vec3 worldUp = kUp);

    /// Local-to-world matrix.
    Mat4 localToWorld() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    Transform& child(std::size_t index) const { return *children_.at(index); }
    /// Re-parents; with `keepWorld` the world pose stays and the local one is solved for.
    void setParent(Transform* parent, bool keepWorld = true);
    /// Whether `ancestor` is this transform or one of its parents.
    bool isChildOf(const Transform& ancestor) const;
    Transform& root();

    /// Grows by one on every change of this transform's local values or parent. Systems that
    /// mirror poses (physics) compare it to see whether an object was placed directly.
    std::uint64_t version() const { return version_; }

  private:
    friend class GameObject;
    friend class Scene;
    void detachChild(Transform* child);

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_ = identityRotation();
    Vec3 localScale_{1.0f};
    std::uint64_t version_ = 0;

    /// When this transform's local values or parent last changed, on a clock shared by every
    /// transform (so a larger stamp anywhere up the chain means a change since).
    void touch();
    static std::uint64_t nextStamp();
    /// The newest stamp on the way to the root: the world matrix cached at that stamp is
    /// still this transform's world matrix.
    std::uint64_t chainStamp() const;
    std::uint64_t stamp_ = 0;
    mutable Mat4 worldCache_{1.0f};
    mutable std::uint64_t worldCacheStamp_ = 0;  ///< 0: nothing cached
};

}  // namespace engine
