#pragma once
// A linked GLSL program (3.30 core) and its uniform locations. Needs a current context.
#include <string>
#include <string_view>

namespace engine {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; false with the compiler's log in error() (also logged).
  bool Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);
  void Use() const;
  int Uniform(const char* name) const;
  unsigned id() const { return program_; }
  const std::string& error() const { return error_; }

 private:
  unsigned program_ = 0;
  std::string error_;
};

}  // namespace engine
