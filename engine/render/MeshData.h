#pragma once
// Procedural meshes, made in code on the CPU: interleaved position, normal and texture
// coordinate per vertex, and triangles wound counter-clockwise seen from outside (right-handed).
// Unit shapes: a box of side 1, a sphere of diameter 1, a cylinder of diameter 1 and height 1
// along y, a quad of side 1 facing +y, a flat arrow along +z from the origin.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;

    static MeshData box();
    static MeshData sphere(int slices = 32, int stacks = 16);
    static MeshData cylinder(int slices = 32);
    /// A capsule of diameter 1 and height 1 whose ends stay round once the object is stretched
    /// `heightOverDiameter` times as tall as it is wide (at most 1 it is a sphere).
    static MeshData capsule(float heightOverDiameter, int slices = 24, int stacks = 8);
    static MeshData quad();
    /// A flat arrow in the x-z plane facing +y: base at the origin, tip at z = 1, 1 wide.
    static MeshData arrow();

    /// Turns every triangle whose winding disagrees with its vertices' normals.
    void fixWinding();
};

}  // namespace engine
