/*
 * Turns two GLSL source texts into one linked OpenGL program and feeds its uniforms. The
 * constructor puts the version line before each source, compiles both stages through a helper that
 * throws with the driver's log, then links them. Uniform setters go through a location cache
 * filled on first use. A GL context has to be current for all of this, the destructor included.
 */
#include "engine/render/ShaderProgram.h"

#include "engine/render/GlApi.h"

#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

namespace engine {

namespace {

// The reported length counts the closing null. An empty log gives 0, so the buffer is kept at one
// byte or more, and returning through c_str() cuts the text at its first null.
std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    return log.c_str();
}

GLuint compile(const std::string& name, GLenum stage, const std::string& source) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    // A null length array tells GL that the text ends at its null. GL copies the source, so the
    // pointer need not outlive this call.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log belongs to the shader object and has to be read before that is deleted.
        const std::string log = infoLog(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error("shader " + name +
                                 (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                                 " does not compile: " + log);
    }
    return shader;
}

}  // namespace

// GLSL wants #version before anything else, so this text must stay at the very front.
std::string ShaderProgram::preamble(bool gles) {
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                : "#version 330 core\n";
}

ShaderProgram::ShaderProgram(const std::string& name, const char* vertexSource,
                             const char* fragmentSource, bool gles) {
    const std::string head = preamble(gles);
    const GLuint vertex = compile(name, GL_VERTEX_SHADER, head + vertexSource);
    GLuint fragment = 0;
    // A constructor that throws never reaches the destructor, so each failure path here deletes
    // what it has made so far.
    try {
        fragment = compile(name, GL_FRAGMENT_SHADER, head + fragmentSource);
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vertex);
    glAttachShader(id_, fragment);
    glLinkProgram(id_);
    // A shader still attached is only marked for deletion; GL frees it along with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        const std::string log = infoLog(id_, true);
        glDeleteProgram(id_);
        throw std::runtime_error("shader " + name + " does not link: " + log);
    }
}

ShaderProgram::~ShaderProgram() {
    if (id_)
        glDeleteProgram(id_);
}

void ShaderProgram::use() const {
    glUseProgram(id_);
}

int ShaderProgram::uniform(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end())
        return it->second;
    const int location = glGetUniformLocation(id_, name);
    // A missing uniform is cached as -1 too, and the glUniform calls silently ignore that
    // location.
    locations_.emplace(name, location);
    return location;
}

// Like the overloads below, writes to the program in use, so use() has to come first.
void ShaderProgram::set(const char* name, int value) {
    glUniform1i(uniform(name), value);
}
void ShaderProgram::set(const char* name, float value) {
    glUniform1f(uniform(name), value);
}
void ShaderProgram::set(const char* name, Vec2 value) {
    glUniform2fv(uniform(name), 1, glm::value_ptr(value));
}
void ShaderProgram::set(const char* name, Vec3 value) {
    glUniform3fv(uniform(name), 1, glm::value_ptr(value));
}
void ShaderProgram::set(const char* name, Vec4 value) {
    glUniform4fv(uniform(name), 1, glm::value_ptr(value));
}
void ShaderProgram::set(const char* name, const glm::mat3& value) {
    // GL_FALSE means no transposing: glm already stores matrices column by column, as GL expects.
    glUniformMatrix3fv(uniform(name), 1, GL_FALSE, glm::value_ptr(value));
}
void ShaderProgram::set(const char* name, const Mat4& value) {
    glUniformMatrix4fv(uniform(name), 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace engine
