#pragma once
#include <GLES3/gl3.h>

#include <string>
#include <utility>

namespace eng {

// Move-only owner of one GL object name; deletes it when it goes. Only the drawing device holds
// these, and it dies before its context (see GlDevice), so deletion always has a current context.
template <void (*Delete)(GLuint)>
class GlName {
 public:
  GlName() = default;
  explicit GlName(GLuint name) : name_(name) {}
  ~GlName() { Reset(); }
  GlName(GlName&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
  GlName& operator=(GlName&& other) noexcept {
    if (this != &other) {
      Reset();
      name_ = std::exchange(other.name_, 0);
    }
    return *this;
  }
  GlName(const GlName&) = delete;
  GlName& operator=(const GlName&) = delete;

  GLuint get() const { return name_; }
  bool IsValid() const { return name_ != 0; }
  // Gives up ownership without deleting (the context is gone).
  GLuint Release() { return std::exchange(name_, 0); }
  void Reset() {
    if (name_) Delete(name_);
    name_ = 0;
  }

 private:
  GLuint name_ = 0;
};

namespace gl {
void DeleteBuffer(GLuint name);
void DeleteVertexArray(GLuint name);
void DeleteTexture(GLuint name);
void DeleteFramebuffer(GLuint name);
void DeleteProgram(GLuint name);
GLuint NewBuffer();
GLuint NewVertexArray();
GLuint NewTexture();
GLuint NewFramebuffer();
// Textures and framebuffers made through these calls and not yet deleted, over all contexts: what
// a benchmark watches to see that GPU memory does not grow.
struct LiveCounts {
  long textures = 0;
  long framebuffers = 0;
};
LiveCounts Live();
}  // namespace gl

using GlBuffer = GlName<gl::DeleteBuffer>;
using GlVertexArray = GlName<gl::DeleteVertexArray>;
using GlTexture = GlName<gl::DeleteTexture>;
using GlFramebuffer = GlName<gl::DeleteFramebuffer>;

// A linked vertex + fragment program.
class GlProgram {
 public:
  // Compiles and links; on failure IsValid() is false and error() says why.
  GlProgram(const char* vertexSource, const char* fragmentSource);
  bool IsValid() const { return program_.IsValid(); }
  const std::string& error() const { return error_; }
  GLuint get() const { return program_.get(); }
  GLint Uniform(const char* name) const { return glGetUniformLocation(program_.get(), name); }
  GLuint Release() { return program_.Release(); }

 private:
  GlName<gl::DeleteProgram> program_;
  std::string error_;
};

}  // namespace eng
