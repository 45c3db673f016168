#pragma once
// How a mesh's surface looks: a colour, times a texture laid on by a mapping when there is
// one, under the scene's light with a highlight of its own strength and tightness. Every
// mapping is in the mesh's own coordinates, so a texture moves and turns with its object (a
// ball's panels roll with the ball).

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

/// How a texture is laid on a mesh.
enum class TextureMapping {
    /// The mesh's own texture coordinates. A sphere's u runs once round its equator, from +z
    /// towards +x, and its v from the top pole (0) to the bottom one (1); each face of a box shows
    /// the whole texture.
    MeshCoordinates,
    /// Seen from above: u along the mesh's x (0 at -0.5, 1 at +0.5), v along its z. The whole
    /// texture covers a box's top face once; its sides show the texture's edge texels drawn down
    /// them (give the texture Wrap::Clamp).
    FromAbove,
    /// Each face by its own two axes in world units, u along the face's longer side, the texture
    /// repeating every repeatSize world units from the middle of the face. On a curved mesh each
    /// point takes the face its normal points most nearly along.
    FacesInWorldUnits,
};

struct Material {
    /// Linear RGBA, 0..1, multiplied by the texture's texels; alpha below 1 is drawn blended.
    Vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    /// None: the colour alone.
    TextureRef texture;
    TextureMapping mapping = TextureMapping::MeshCoordinates;
    /// FacesInWorldUnits: the world size one repeat of the texture covers, along u and v.
    Vec2 repeatSize{1.0f};
    /// Strength of the light's highlight, 0 (none) to 1, and its tightness (an exponent: larger
    /// is a smaller, glossier spot).
    float specular = 0.12f;
    float shininess = 24.0f;

    /// Drawn blended, after the opaque meshes: its colour or its texture lets what is behind
    /// show through.
    bool seeThrough() const { return color.a < 1.0f || (texture && !texture->opaque()); }
};

}  // namespace engine
