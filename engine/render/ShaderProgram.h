#pragma once
// A linked GLSL program built from one source text per stage. Sources are written once without a
// version line; the program puts "#version 330 core" or "#version 300 es" (with default float
// precision) in front, so the same shaders serve desktop OpenGL and OpenGL ES. Uniform locations
// are looked up once per name and kept.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/Math.h"

namespace engine {

class ShaderProgram {
  public:
    /// Compiles and links; throws std::runtime_error with the driver's log on failure.
    ShaderProgram(const std::string& name, const char* vertexSource, const char* fragmentSource,
                  bool gles);
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    ~ShaderProgram();

    /// Puts the program in use directly; a renderer's passes go through GlState instead.
    void use() const;
    std::uint32_t id() const { return id_; }
    /// Location of `name`, or -1 when the program has no such active uniform.
    int uniform(const char* name);
    void set(const char* name, int value);
    void set(const char* name, float value);
    void set(const char* name, Vec2 value);
    void set(const char* name, Vec3 value);
    void set(const char* name, Vec4 value);
    void set(const char* name, const glm::mat3& value);
    void set(const char* name, const Mat4& value);

    /// The version line and preamble put in front of every stage.
    static std::string preamble(bool gles);

  private:
    std::uint32_t id_ = 0;
    std::unordered_map<std::string, int> locations_;
};

}  // namespace engine
