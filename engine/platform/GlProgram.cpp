/*
 * Turns a vertex and a fragment source into one linked GL program and keeps its id, where 0 means
 * there is none. Build compiles both stages, links them and stores the log of the step that
 * failed; Use and Uniform work on the resulting id. The destructor deletes the program, so the
 * context must still be current then.
 */
#include "engine/platform/GlProgram.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::string ShaderLog(GLuint shader) {
  GLint len = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
  std::string log(static_cast<std::size_t>(len > 0 ? len : 1), '\0');
  glGetShaderInfoLog(shader, len, nullptr, log.data());
  // Going through c_str() cuts the text at the terminator that GL counts in the length; with no
  // log, the one zero byte gives an empty string.
  return log.c_str();
}

GLuint Compile(GLenum kind, std::string_view source, std::string& error) {
  GLuint s = glCreateShader(kind);
  const char* text = source.data();
  // The length is passed because a string_view need not end in a zero byte.
  const GLint len = static_cast<GLint>(source.size());
  glShaderSource(s, 1, &text, &len);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = ShaderLog(s);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GlProgram::~GlProgram() {
  if (program_) glDeleteProgram(program_);
}

bool GlProgram::Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource) {
  error_.clear();
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error_);
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragmentSource, error_) : 0;
  if (vs && fs) {
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
      GLint len = 0;
      glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &len);
      std::string log(static_cast<std::size_t>(len > 0 ? len : 1), '\0');
      glGetProgramInfoLog(program_, len, nullptr, log.data());
      error_ = log.c_str();
      glDeleteProgram(program_);
      program_ = 0;
    }
  }
  // GL keeps an attached shader alive until its program is deleted, so this is right after a good
  // link as well as after a failure.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (!program_) Log::Error(Str("shader program \"", name, "\" failed: ", error_));
  return program_ != 0;
}

void GlProgram::Use() const { glUseProgram(program_); }

int GlProgram::Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

}  // namespace engine
