#pragma once
// How a collider's surface bounces and grips. Two touching colliders combine their values by
// the stronger of their two combine rules (Average < Minimum < Multiply < Maximum).

namespace engine {

/// Rule by which two colliders' values are combined at a contact.
enum class MaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicMaterial {
    /// Friction coefficient, dimensionless, usually between 0 (ice) and 1 (rubber).
    float friction = 0.6f;
    /// Fraction of the approach speed kept after a contact, dimensionless, 0 (no bounce) to 1.
    float bounciness = 0.0f;
    MaterialCombine frictionCombine = MaterialCombine::Average;
    MaterialCombine bounceCombine = MaterialCombine::Average;

    /// Combines `a` and `b` by the stronger of the two rules.
    static float combine(float a, MaterialCombine ruleA, float b, MaterialCombine ruleB);
};

}  // namespace engine
