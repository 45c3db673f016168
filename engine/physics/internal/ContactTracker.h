#pragma once
// Internal to engine/physics: turns the pairs of colliders found touching in each step into
// touching episodes, so that every episode begins once and ends once. Colliders are known by
// their registration serials; the order of everything it returns follows them, so a scripted
// run notifies in the same order every time.

// Only the physics area builds with its internals (and with Bullet on its include path); the
// rest of the engine and the game see engine/physics's public headers alone.
#ifndef VOLANDRA_PHYSICS_INTERNALS
#error "engine/physics/internal/ is the physics area's own: include engine/physics's public headers"
#endif

#include <array>
#include <cstdint>
#include <vector>

#include "engine/physics/Collision.h"

namespace engine {

/// Most points kept for one pair.
inline constexpr std::size_t kMaxTouchPoints = 4;

/// Two colliders found touching in one step. Plain data, so that the many pairs of a busy
/// step are recorded and sorted without allocating.
struct TouchPair {
    /// Serials of the two colliders, a < b.
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    /// Whether either of them was a trigger.
    bool trigger = false;
    /// Velocity of a's body relative to b's at the start of the internal step in which they
    /// were first found touching, world units per second.
    Vec3 relativeVelocity{0.0f};
    /// Points of that internal step (the first `pointCount`); normals point from b toward a.
    std::array<ContactPoint, kMaxTouchPoints> points{};
    std::size_t pointCount = 0;
};

enum class ContactEventKind { Exit, Enter, TriggerEnter };

struct ContactEvent {
    ContactEventKind kind;
    TouchPair pair;
};

class ContactTracker {
  public:
    /// Starts collecting a fixed step's pairs.
    void beginStep() { current_.clear(); }
    /// Records a touching point of `first` and `second` (any order). `relativeVelocity` is
    /// first's minus second's; the point's normal points from second toward first.
    void record(std::uint64_t first, std::uint64_t second, bool trigger, Vec3 relativeVelocity,
                ContactPoint point);
    /// Ends the step: the episodes that ended (exits; triggers end silently) and then those
    /// that began, each in serial order. A pair whose kind changed (trigger to solid or back)
    /// ends one episode and begins another. The list is the tracker's own, valid until the next
    /// endStep: a step allocates nothing once the lists have grown to the busiest step's size.
    const std::vector<ContactEvent>& endStep();
    /// Forgets every episode of a collider that left the simulation, without notifications.
    void forget(std::uint64_t serial);
    std::size_t episodeCount() const { return episodes_.size(); }

  private:
    struct Episode {
        std::uint64_t a;
        std::uint64_t b;
        bool trigger;
    };
    std::vector<TouchPair> current_;
    /// Sorted by (a, b).
    std::vector<Episode> episodes_;
    /// Working lists of endStep, kept to reuse their storage.
    std::vector<TouchPair> touching_;
    std::vector<Episode> next_;
    std::vector<ContactEvent> enters_;
    /// What endStep returns: the exits, then the enters.
    std::vector<ContactEvent> events_;
};

}  // namespace engine
