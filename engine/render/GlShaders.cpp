/*
 * Holds the GLSL text for two program pairs, one for instanced lit meshes and one for flat shapes.
 * In both, the vertex stage places the vertex and hands its inputs on, while the fragment stage
 * picks a branch from a number carried as a float, so draws that differ in mapping or shade can
 * share one program. The strings have no version line and must be given one before they compile.
 * Attribute locations are fixed in the text, so the vertex layouts set up in C++ have to match
 * them.
 */
#include "engine/render/GlShaders.h"

namespace engine::shaders {

// A matrix attribute takes one location per column, which is why the numbers jump from 3 to 7 and
// from 7 to 10. Local position and normal are passed on untransformed because the texture mapping
// works from them, whereas lighting uses the world versions.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per instance (GpuMesh's MeshInstance): one copy of the mesh in the draw.
layout(location = 3) in mat4 aModel;
layout(location = 7) in mat3 aNormalMatrix;
layout(location = 10) in vec4 aColor;
layout(location = 11) in vec3 aObjectSize;
layout(location = 12) in vec2 aHighlight;
layout(location = 13) in vec4 aMapping;
uniform mat4 uViewProjection;
out vec3 vWorldPosition;
out vec3 vWorldNormal;
out vec3 vLocalPosition;
out vec3 vLocalNormal;
out vec2 vUv;
flat out vec4 vColor;
flat out vec3 vObjectSize;
flat out vec2 vHighlight;
flat out vec4 vMapping;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vWorldNormal = aNormalMatrix * aNormal;
    vLocalPosition = aPosition;
    vLocalNormal = aNormal;
    vUv = aUv;
    vColor = aColor;
    vObjectSize = aObjectSize;
    vHighlight = aHighlight;
    vMapping = aMapping;
    gl_Position = uViewProjection * world;
}
)";

// Adding 0.5 before int() rounds the mapping to the nearest whole number. With mapping 3, an
// upward face of object size 4 by 2 and a repeat of 2 by 2 runs u over two repeats and v over one;
// vMapping.zw must be non-zero there. Clamping stops half a texel short of each edge, since the
// repeating sampler would otherwise blend in the opposite edge. The step() removes the highlight
// from surfaces turned away from the light, and vHighlight.y must stay above zero because pow(0,
// 0) is undefined.
const char* const kLitFragment = R"(
in vec3 vWorldPosition;
in vec3 vWorldNormal;
in vec3 vLocalPosition;
in vec3 vLocalNormal;
in vec2 vUv;
flat in vec4 vColor;
flat in vec3 vObjectSize;   // world size of the unit mesh, per local axis
flat in vec2 vHighlight;    // the highlight's strength and tightness
// x: the mapping (0 no texture, 1 mesh coordinates, 2 from above, 3 faces in world units);
// y: 1 for a clamped texture, whose coordinates stay on its level 0's texels; zw: faces in
// world units, the world size of one repeat.
flat in vec4 vMapping;
uniform sampler2D uTexture;  // always sampled repeating: see vMapping.y
uniform vec3 uLightDirection;  // towards the light, unit
uniform vec3 uCameraPosition;
layout(location = 0) out vec4 fragColor;

vec2 textureCoordinates(int mapping) {
    if (mapping == 1)
        return vUv;
    if (mapping == 2)
        return vLocalPosition.xz + 0.5;
    // The face the normal points most nearly along, in world units, u along its longer side.
    vec3 q = vLocalPosition * vObjectSize;
    vec3 a = abs(vLocalNormal);
    vec2 face, extent;
    if (a.x >= a.y && a.x >= a.z) {
        face = q.zy;
        extent = vObjectSize.zy;
    } else if (a.y >= a.z) {
        face = q.xz;
        extent = vObjectSize.xz;
    } else {
        face = q.xy;
        extent = vObjectSize.xy;
    }
    if (extent.y > extent.x)
        face = face.yx;
    return face / vMapping.zw;
}

void main() {
    vec4 surface = vColor;
    int mapping = int(vMapping.x + 0.5);
    if (mapping != 0) {
        vec2 uv = textureCoordinates(mapping);
        if (vMapping.y > 0.5) {
            vec2 halfTexel = 0.5 / vec2(textureSize(uTexture, 0));
            uv = clamp(uv, halfTexel, 1.0 - halfTexel);
        }
        surface *= texture(uTexture, uv);
    }
    vec3 n = normalize(vWorldNormal);
    vec3 l = uLightDirection;
    vec3 v = normalize(uCameraPosition - vWorldPosition);
    float diffuse = max(dot(n, l), 0.0);
    vec3 ambient = mix(vec3(0.42, 0.40, 0.38), vec3(0.62, 0.64, 0.70), n.y * 0.5 + 0.5);
    vec3 h = normalize(l + v);
    float highlight = pow(max(dot(n, h), 0.0), vHighlight.y) * vHighlight.x * step(0.0, dot(n, l));
    vec3 lit = surface.rgb * (ambient + vec3(1.0, 0.97, 0.92) * diffuse * 0.55) + vec3(highlight);
    fragColor = vec4(min(lit, vec3(1.0)), surface.a);
}
)";

// aShape is interpolated like the other outputs, so all the vertices of one shape must carry the
// same value for the fragment stage to read it intact.
const char* const kFlatVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    gl_Position = uTransform * vec4(aPosition, 1.0);
}
)";

// vShape.w selects the shade; a number without a branch leaves the plain colour. Shade 2 fades a
// disc's rim over about one pixel, with a floor on w because smoothstep needs two distinct edges.
// Shade 4 uses the signed distance to a rounded rectangle: for size 100 by 40 and radius 30, the
// radius is cut to 20, and the middle of the right edge gives d = 0, hence half alpha.
const char* const kFlatFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
uniform sampler2D uTexture;
layout(location = 0) out vec4 fragColor;
void main() {
    int shade = int(vShape.w + 0.5);
    vec4 color = vColor;
    if (shade == 1) {
        color *= texture(uTexture, vUv);
    } else if (shade == 2) {
        float d = length(vUv * 2.0 - 1.0);
        float w = max(fwidth(d), 1e-4);
        color.a *= 1.0 - smoothstep(1.0 - w, 1.0, d);
    } else if (shade == 3) {
        float d = clamp(length(vUv * 2.0 - 1.0), 0.0, 1.0);
        color.a *= pow(1.0 - d * d, 1.5);
    } else if (shade == 4) {
        vec2 size = vShape.xy;
        float radius = min(vShape.z, 0.5 * min(size.x, size.y));
        vec2 q = abs((vUv - 0.5) * size) - (0.5 * size - vec2(radius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        color.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    if (color.a <= 0.002)
        discard;
    fragColor = color;
}
)";

}  // namespace engine::shaders
