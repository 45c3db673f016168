#include "engine/render/GlShaders.h"

namespace engine::shaders {

const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorldPosition;
out vec3 vWorldNormal;
out vec3 vLocalPosition;
out vec3 vLocalNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPosition = world.xyz;
    vWorldNormal = uNormalMatrix * aNormal;
    vLocalPosition = aPosition;
    vLocalNormal = aNormal;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

const char* const kLitFragment = R"(
in vec3 vWorldPosition;
in vec3 vWorldNormal;
in vec3 vLocalPosition;
in vec3 vLocalNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform vec4 uSecondaryColor;
uniform int uPattern;        // 0 plain, 1 ball panels, 2 wood, 3 pitch, 4 net
uniform vec3 uObjectSize;    // world size of the unit mesh, per local axis
uniform vec2 uPatternInset;  // pitch: margin of the field inside the top face
uniform vec3 uLightDirection;  // towards the light, unit
uniform vec3 uCameraPosition;
layout(location = 0) out vec4 fragColor;

// 1 on a line of half width `halfWidth` at distance `d`, 0 away from it, smoothed over a pixel.
float onLine(float d, float halfWidth) {
    float w = max(fwidth(d), 1e-5);
    return 1.0 - smoothstep(halfWidth - w, halfWidth + w, d);
}

// Distance to the outline of the rectangle centred at `c` with half extents `h`.
float rectOutline(vec2 p, vec2 c, vec2 h) {
    vec2 d = abs(p - c) - h;
    return abs(length(max(d, 0.0)) + min(max(d.x, d.y), 0.0));
}

vec3 ballPanels(vec3 n) {
    const float phi = 1.618034;
    vec3 v[6];
    v[0] = vec3(0.0, 1.0, phi); v[1] = vec3(0.0, 1.0, -phi);
    v[2] = vec3(1.0, phi, 0.0); v[3] = vec3(-1.0, phi, 0.0);
    v[4] = vec3(phi, 0.0, 1.0); v[5] = vec3(-phi, 0.0, 1.0);
    float best = 0.0;
    for (int i = 0; i < 6; ++i)
        best = max(best, abs(dot(n, normalize(v[i]))));
    float w = max(fwidth(best), 1e-4);
    float panel = smoothstep(0.935 - w, 0.935 + w, best);
    float seam = onLine(abs(best - 0.80), 0.012) * 0.35;
    vec3 base = mix(uColor.rgb, uSecondaryColor.rgb, panel);
    return mix(base, uSecondaryColor.rgb, seam);
}

vec3 wood(vec3 p, vec3 light, vec3 dark) {
    // Grain along the longest side of the piece.
    vec3 s = uObjectSize;
    float along, across, depth;
    if (s.x >= s.y && s.x >= s.z) { along = p.x; across = p.z; depth = p.y; }
    else if (s.z >= s.y) { along = p.z; across = p.x; depth = p.y; }
    else { along = p.y; across = p.x; depth = p.z; }
    float rings = across * 90.0 + depth * 60.0 + sin(along * 11.0 + across * 30.0) * 1.8;
    float grain = 0.5 + 0.5 * sin(rings);
    float streak = 0.5 + 0.5 * sin(along * 3.0 + across * 170.0);
    return mix(light, dark, grain * 0.45 + streak * 0.12);
}

vec3 pitch(vec2 p, vec2 halfSize) {
    // The field lies inside the inset; mown stripes across its length, then its lines.
    vec2 field = max(halfSize - uPatternInset, vec2(1e-3));
    float stripe = mod(floor((p.x + field.x) / (2.0 * field.x) * 12.0), 2.0);
    vec3 grass = stripe < 0.5 ? uColor.rgb : uSecondaryColor.rgb;
    float margin = min(field.x, field.y) * 0.05;
    vec2 inner = field - vec2(margin);
    float line = min(field.x, field.y) * 0.014;
    float d = rectOutline(p, vec2(0.0), inner);
    if (abs(p.y) < inner.y)
        d = min(d, abs(p.x));
    float circle = min(inner.y * 0.34, inner.x * 0.3);
    d = min(d, abs(length(p) - circle));
    vec2 box = vec2(inner.x * 0.16, inner.y * 0.62);
    vec2 small = vec2(inner.x * 0.06, inner.y * 0.32);
    for (int end = 0; end < 2; ++end) {
        float side = end == 0 ? -1.0 : 1.0;
        d = min(d, rectOutline(p, vec2(side * (inner.x - box.x), 0.0), box));
        d = min(d, rectOutline(p, vec2(side * (inner.x - small.x), 0.0), small));
        d = min(d, length(p - vec2(side * (inner.x - box.x * 1.4), 0.0)) - line);
    }
    float mark = onLine(d, line);
    float spot = 1.0 - smoothstep(line * 1.6, line * 2.4, length(p));
    return mix(grass, vec3(0.96, 0.97, 0.94), max(mark, spot));
}

void main() {
    vec3 base = uColor.rgb;
    float shininess = 24.0, specular = 0.12;
    if (uPattern == 1) {
        base = ballPanels(normalize(vLocalNormal));
        shininess = 48.0;
        specular = 0.45;
    } else if (uPattern == 2) {
        base = wood(vLocalPosition * uObjectSize, uColor.rgb, uSecondaryColor.rgb);
        specular = 0.18;
    } else if (uPattern == 3) {
        // The field on the top face; its sides and the margin under the walls are the table's
        // dark wooden frame.
        vec2 p = vLocalPosition.xz * uObjectSize.xz;
        vec2 field = 0.5 * uObjectSize.xz - uPatternInset;
        bool onField = vLocalNormal.y > 0.5 && abs(p.x) < field.x && abs(p.y) < field.y;
        if (onField) {
            base = pitch(p, 0.5 * uObjectSize.xz);
            specular = 0.04;
        } else {
            base = wood(vLocalPosition * uObjectSize, vec3(0.36, 0.22, 0.12), vec3(0.22, 0.13, 0.07));
        }
    }
    float alpha = uColor.a;
    if (uPattern == 4) {
        // Net: lines along the face's two axes, in world units.
        vec3 q = vLocalPosition * uObjectSize / 0.015;
        vec3 a = abs(vLocalNormal);
        vec2 face = a.x > 0.5 ? q.yz : (a.y > 0.5 ? q.xz : q.xy);
        vec2 g = abs(fract(face) - 0.5);
        vec2 w = max(fwidth(face), vec2(1e-4));
        // 1 on the strands at the cells' edges, 0 in the holes.
        float strand = max(smoothstep(0.41 - w.x, 0.41, g.x), smoothstep(0.41 - w.y, 0.41, g.y));
        alpha = mix(uColor.a * 0.25, 1.0, strand);
        specular = 0.05;
    }
    vec3 n = normalize(vWorldNormal);
    vec3 l = uLightDirection;
    vec3 v = normalize(uCameraPosition - vWorldPosition);
    float diffuse = max(dot(n, l), 0.0);
    vec3 ambient = mix(vec3(0.42, 0.40, 0.38), vec3(0.62, 0.64, 0.70), n.y * 0.5 + 0.5);
    vec3 h = normalize(l + v);
    float highlight = pow(max(dot(n, h), 0.0), shininess) * specular * step(0.0, dot(n, l));
    vec3 lit = base * (ambient + vec3(1.0, 0.97, 0.92) * diffuse * 0.55) + vec3(highlight);
    fragColor = vec4(min(lit, vec3(1.0)), alpha);
}
)";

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
