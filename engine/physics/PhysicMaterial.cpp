/*
 * Merges two surface values into one; swapping the two sides gives the same result.
 */
#include "engine/physics/PhysicMaterial.h"

#include <algorithm>

namespace engine {

float PhysicMaterial::combine(float a, MaterialCombine ruleA, float b, MaterialCombine ruleB) {
    // The higher enumerator wins: Average with Maximum on 0.6 and 0.2 gives 0.6.
    switch (std::max(ruleA, ruleB)) {
        case MaterialCombine::Average:
            return (a + b) * 0.5f;
        case MaterialCombine::Minimum:
            return std::min(a, b);
        case MaterialCombine::Multiply:
            return a * b;
        case MaterialCombine::Maximum:
            return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

}  // namespace engine
