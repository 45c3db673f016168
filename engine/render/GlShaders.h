#pragma once
// The GLSL sources of the GL backend, written once for OpenGL 3.3 core and OpenGL ES 3.0
// (ShaderProgram adds the version line). Colours are used as given, with no gamma conversion,
// so a colour set in the game is the colour read back from the frame where nothing lights it.

namespace engine::shaders {

/// Lit meshes: one directional light, a sky/ground ambient, a specular highlight, and the
/// material's colour times its texture, laid on by its mapping in the mesh's own coordinates
/// (so a ball's panels turn with it).
extern const char* const kLitVertex;
extern const char* const kLitFragment;

/// Flat shapes of a FlatBatch.
extern const char* const kFlatVertex;
extern const char* const kFlatFragment;

}  // namespace engine::shaders
