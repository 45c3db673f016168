/*
 * Builds the unit shapes as vertex and index lists, mostly from flat quads, rings of vertices
 * joined into bands, and round caps. Quads, rings and caps are appended to the mesh, and their
 * indices count from the vertices already there, so pieces can follow one another. Triangles are
 * listed without regard to which way they face, so every shape ends with fixWinding(), which needs
 * the normals to be set by then.
 */
#include "engine/render/MeshData.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// The corners must go round the face in order, since the two triangles share the diagonal from a
// to c. Each quad has four vertices of its own, so faces meeting at an edge keep separate normals.
void addQuad(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal) {
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({a, normal, {0, 0}});
    mesh.vertices.push_back({b, normal, {1, 0}});
    mesh.vertices.push_back({c, normal, {1, 1}});
    mesh.vertices.push_back({d, normal, {0, 1}});
    mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A ring of `slices` + 1 vertices at height y with radius r and normals `normalY` up.
void addRing(MeshData& mesh, int slices, float y, float r, float ny, float nr, float v) {
    // Runs up to `slices` inclusive: the last vertex lies where the first does but has u = 1
    // instead of 0, so the texture does not run backwards across the seam.
    for (int i = 0; i <= slices; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / slices;
        const Vec3 around(std::sin(a), 0.0f, std::cos(a));
        mesh.vertices.push_back({Vec3(around.x * r, y, around.z * r),
                                 glm::normalize(Vec3(around.x * nr, ny, around.z * nr)),
                                 {static_cast<float>(i) / slices, v}});
    }
}

// Both rings must have `slices` + 1 vertices. With the lower ring first, as in cylinder(), the
// triangles face outward; with the upper one first, as in sphere(), they face inward until
// fixWinding() turns them.
void joinRings(MeshData& mesh, std::uint32_t first, std::uint32_t second, int slices) {
    for (int i = 0; i < slices; ++i) {
        const std::uint32_t a = first + i, b = first + i + 1, c = second + i + 1, d = second + i;
        mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
    }
}

// The cap gets a rim of its own because its normals point along y; sharing the side's ring, whose
// normals point outward, would shade the edge as if it were rounded.
void addCap(MeshData& mesh, int slices, float y, float r, float ny) {
    const auto centre = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({Vec3(0, y, 0), Vec3(0, ny, 0), {0.5f, 0.5f}});
    for (int i = 0; i <= slices; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / slices;
        mesh.vertices.push_back({Vec3(std::sin(a) * r, y, std::cos(a) * r),
                                 Vec3(0, ny, 0),
                                 {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
    }
    // The last triangle, i = slices - 1, ends at centre + slices + 1, the repeated rim vertex, so
    // no index has to wrap round.
    for (int i = 0; i < slices; ++i) {
        mesh.indices.insert(mesh.indices.end(),
                            {centre, centre + 1 + i, centre + 2 + static_cast<std::uint32_t>(i)});
    }
}

}  // namespace

// Compares each triangle's cross product with the sum of its corners' normals and swaps two
// indices when they point apart. The vertices stay untouched, so other triangles sharing them are
// unaffected. A result of zero, as from a triangle without area, leaves the order alone.
void MeshData::fixWinding() {
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const MeshVertex& a = vertices[indices[t]];
        const MeshVertex& b = vertices[indices[t + 1]];
        const MeshVertex& c = vertices[indices[t + 2]];
        const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f)
            std::swap(indices[t + 1], indices[t + 2]);
    }
}

MeshData MeshData::box() {
    MeshData mesh;
    const float h = 0.5f;
    addQuad(mesh, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    addQuad(mesh, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    addQuad(mesh, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    addQuad(mesh, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    addQuad(mesh, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    addQuad(mesh, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    mesh.fixWinding();
    return mesh;
}

MeshData MeshData::sphere(int slices, int stacks) {
    MeshData mesh;
    for (int s = 0; s <= stacks; ++s) {
        const float polar = kPi * static_cast<float>(s) / stacks;
        const float y = std::cos(polar), r = std::sin(polar);
        const auto ring = static_cast<std::uint32_t>(mesh.vertices.size());
        addRing(mesh, slices, 0.5f * y, 0.5f * r, y, r, static_cast<float>(s) / stacks);
        // The first ring has none above it to join; for the others, the ring above starts `slices`
        // + 1 vertices earlier.
        if (s > 0)
            joinRings(mesh, ring - (slices + 1), ring, slices);
    }
    mesh.fixWinding();
    return mesh;
}

MeshData MeshData::cylinder(int slices) {
    MeshData mesh;
    const auto bottom = static_cast<std::uint32_t>(mesh.vertices.size());
    addRing(mesh, slices, -0.5f, 0.5f, 0.0f, 1.0f, 0.0f);
    const auto top = static_cast<std::uint32_t>(mesh.vertices.size());
    addRing(mesh, slices, 0.5f, 0.5f, 0.0f, 1.0f, 1.0f);
    joinRings(mesh, bottom, top, slices);
    addCap(mesh, slices, 0.5f, 0.5f, 1.0f);
    addCap(mesh, slices, -0.5f, 0.5f, -1.0f);
    mesh.fixWinding();
    return mesh;
}

MeshData MeshData::capsule(float heightOverDiameter, int slices, int stacks) {
    // In the object's stretched units the ends must be round: their height in local units is
    // the radius divided by the stretch.
    const float stretch = std::max(heightOverDiameter, 1.0f);
    // For a capsule twice as tall as wide, capHeight is 0.25: stretched by 2 it becomes 0.5, the
    // same as the radius. The straight side then runs from -0.25 to 0.25 in local units.
    const float capHeight = 0.5f / stretch;
    const float middle = 0.5f - capHeight;
    MeshData mesh;
    std::uint32_t previous = 0;
    bool first = true;
    // Each half makes its own equator ring, at +middle and -middle, and joining those two gives
    // the straight side. With a stretch of 1 both lie at y = 0 and that band has no area.
    for (int half = 0; half < 2; ++half) {
        for (int s = 0; s <= stacks; ++s) {
            // Top cap from the pole down to its equator, then the bottom one from its equator.
            const float t = static_cast<float>(s) / stacks;
            const float polar = half == 0 ? 0.5f * kPi * t : 0.5f * kPi * (1.0f + t);
            const float y = std::cos(polar), r = std::sin(polar);
            const float centre = half == 0 ? middle : -middle;
            const auto ring = static_cast<std::uint32_t>(mesh.vertices.size());
            // Normals of a stretched sphere: the y part scales by the stretch.
            addRing(mesh, slices, centre + capHeight * y, 0.5f * r, y * stretch, r,
                    0.5f - (centre + capHeight * y));
            if (!first)
                joinRings(mesh, previous, ring, slices);
            previous = ring;
            first = false;
        }
    }
    mesh.fixWinding();
    return mesh;
}

MeshData MeshData::quad() {
    MeshData mesh;
    addQuad(mesh, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f},
            {0, 1, 0});
    mesh.fixWinding();
    return mesh;
}

MeshData MeshData::arrow() {
    MeshData mesh;
    const Vec3 up(0, 1, 0);
    const float shaft = 0.18f, headStart = 0.62f;
    auto vertex = [&](float x, float z) {
        mesh.vertices.push_back({Vec3(x, 0, z), up, {x + 0.5f, z}});
        return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    };
    const std::uint32_t a = vertex(-shaft, 0), b = vertex(shaft, 0), c = vertex(shaft, headStart),
                        d = vertex(-shaft, headStart);
    const std::uint32_t e = vertex(-0.5f, headStart), f = vertex(0.5f, headStart),
                        tip = vertex(0, 1.0f);
    // These run clockwise seen from above: for a, b, c the cross product's y is -0.36 * 0.62,
    // against normals of +1, so fixWinding() swaps them to face up.
    mesh.indices = {a, b, c, a, c, d, e, f, tip};
    mesh.fixWinding();
    return mesh;
}

}  // namespace engine
