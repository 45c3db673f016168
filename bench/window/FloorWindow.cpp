// The floor of a shaded first frame: the anchor's window and context, then one frame drawn with
// shaders instead of only cleared, so that bench_window can tell what the driver asks of any
// drawn frame from what the game adds on top.
//   bench_window_floor simple   one full-window quad with a minimal lit program
//   bench_window_floor game     the game's lit and flat programs, one full-window quad each
//                               (a pitch-sized texture seen from above, then the flat pass
//                               blended over it)
// On a software driver the first draw of a program builds its machine code, and that build,
// not the window, is most of what a drawn frame costs over a cleared one.

#include <epoxy/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "FirstFrame.h"
#include "engine/render/GlShaders.h"
#include "engine/render/GlTextures.h"
#include "engine/render/ShaderProgram.h"

namespace {

const char* const kSimpleVertex = R"(
layout(location = 0) in vec3 aPosition;
out vec3 vNormal;
void main() {
    vNormal = normalize(vec3(aPosition.xy, 1.0));
    gl_Position = vec4(aPosition, 1.0);
}
)";

const char* const kSimpleFragment = R"(
in vec3 vNormal;
uniform vec4 uColor;
layout(location = 0) out vec4 fragColor;
void main() {
    float diffuse = max(dot(normalize(vNormal), vec3(0.3, 0.8, 0.5)), 0.0);
    fragColor = vec4(uColor.rgb * (0.4 + 0.6 * diffuse), 1.0);
}
)";

/// Two triangles over the window; each vertex has the lit layout's position, normal and uv and
/// the flat layout's position, uv, colour and shape, in attributes 0 to 3.
struct FullWindowQuad {
    GLuint vertexArray = 0, buffer = 0;
    FullWindowQuad() {
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        float vertices[6][15];
        for (int i = 0; i < 6; ++i) {
            const float x = corners[i][0], y = corners[i][1];
            const float vertex[15] = {x, y, 0,    0, 1, 0, 0.5f * (x + 1), 0.5f * (y + 1), 1,
                                      1, 1, 0.5f, 0, 0, 2};
            std::memcpy(vertices[i], vertex, sizeof vertex);
        }
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
        const GLsizei stride = sizeof vertices[0];
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(6 * sizeof(float)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(10 * sizeof(float)));
    }
    void draw() const { glDrawArrays(GL_TRIANGLES, 0, 6); }
};

void drawSimple() {
    engine::ShaderProgram program("simple", kSimpleVertex, kSimpleFragment, false);
    FullWindowQuad quad;
    program.use();
    program.set("uColor", engine::Vec4(0.2f, 0.6f, 0.25f, 1.0f));
    glEnable(GL_DEPTH_TEST);
    quad.draw();
}

void drawWithTheGamesShaders() {
    engine::ShaderProgram lit("lit", engine::shaders::kLitVertex, engine::shaders::kLitFragment,
                              false);
    engine::ShaderProgram flat("flat", engine::shaders::kFlatVertex, engine::shaders::kFlatFragment,
                               false);
    FullWindowQuad quad;
    const engine::Mat4 identity(1.0f);
    lit.use();
    lit.set("uModel", identity);
    lit.set("uViewProjection", identity);
    lit.set("uNormalMatrix", glm::mat3(1.0f));
    lit.set("uColor", engine::Vec4(1.0f));
    // The match's table top wears a 512 x 512 texture, uploaded as the game uploads it: its
    // upload is part of any first frame of the match.
    constexpr int kSide = 512;
    std::vector<std::uint8_t> stripes(kSide * kSide * 4);
    for (int i = 0; i < kSide * kSide; ++i) {
        const bool light = (i % kSide) / 43 % 2 == 0;
        const std::uint8_t texel[4] = {30, static_cast<std::uint8_t>(light ? 128 : 107), 46, 255};
        std::memcpy(&stripes[static_cast<std::size_t>(i) * 4], texel, 4);
    }
    engine::GlTextures textures;
    const auto pitch =
        std::make_shared<const engine::Texture>("stripes", kSide, kSide, std::move(stripes));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.nameFor(pitch));
    lit.set("uTexture", 0);
    lit.set("uMapping", 2);
    lit.set("uObjectSize", engine::Vec3(1.0f, 1.0f, 2.0f));
    lit.set("uRepeatSize", engine::Vec2(1.0f));
    lit.set("uSpecular", 0.04f);
    lit.set("uShininess", 24.0f);
    lit.set("uLightDirection", engine::Vec3(0.0f, 1.0f, 0.0f));
    lit.set("uCameraPosition", engine::Vec3(0.0f, 2.0f, 1.0f));
    glEnable(GL_DEPTH_TEST);
    quad.draw();
    flat.use();
    flat.set("uTransform", identity);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    quad.draw();
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "simple") != 0 && std::strcmp(mode, "game") != 0) {
        std::fprintf(stderr, "usage: bench_window_floor simple|game\n");
        return 2;
    }
    return benchwindow::showFirstFrame("floor", [mode] {
        try {
            if (std::strcmp(mode, "simple") == 0)
                drawSimple();
            else
                drawWithTheGamesShaders();
            return true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "floor: %s\n", e.what());
            return false;
        }
    });
}
