/*
 * Makes and deletes GL object names, and builds shader programs from source text. The New and
 * Delete functions act on whatever context is current, and those for textures and framebuffers
 * also keep a shared tally that Live() copies out. GlName takes the Delete functions as template
 * arguments, so an owner going out of scope ends up here. A program is compiled stage by stage,
 * linked, and handed to its owner only once linking succeeded.
 */
#include "engine/render/GlObjects.h"

#include <vector>

namespace eng {

namespace gl {
namespace {
// One tally for all contexts, changed without locking. A name given up through GlName::Release()
// stays counted, since no Delete function runs for it.
LiveCounts live;
}  // namespace
LiveCounts Live() { return live; }
void DeleteBuffer(GLuint name) { glDeleteBuffers(1, &name); }
void DeleteVertexArray(GLuint name) { glDeleteVertexArrays(1, &name); }
void DeleteTexture(GLuint name) {
  // GL ignores deletion of name 0, so the tally must skip it too.
  if (name) --live.textures;
  glDeleteTextures(1, &name);
}
void DeleteFramebuffer(GLuint name) {
  if (name) --live.framebuffers;
  glDeleteFramebuffers(1, &name);
}
void DeleteProgram(GLuint name) { glDeleteProgram(name); }
GLuint NewBuffer() {
  GLuint n = 0;
  glGenBuffers(1, &n);
  return n;
}
GLuint NewVertexArray() {
  GLuint n = 0;
  glGenVertexArrays(1, &n);
  return n;
}
GLuint NewTexture() {
  GLuint n = 0;
  glGenTextures(1, &n);
  if (n) ++live.textures;
  return n;
}
GLuint NewFramebuffer() {
  GLuint n = 0;
  glGenFramebuffers(1, &n);
  if (n) ++live.framebuffers;
  return n;
}
}  // namespace gl

namespace {

// Compiles one stage; returns 0 and appends the info log to `error` on failure.
GLuint CompileStage(GLenum stage, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The reported length includes the terminating null and is 0 when there is no log; at least one
  // byte keeps data() a valid, empty string.
  std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  error += (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + std::string(log.data());
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GlProgram::GlProgram(const char* vertexSource, const char* fragmentSource) {
  // Both stages compile before either is checked, so error_ can carry the logs of both.
  const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, error_);
  const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, error_);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Detached, the stages are freed now with their compiled form (megabytes on a software
  // rasteriser); attached, deleting them only marks them for when the program goes.
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error_ += "link: " + std::string(log.data());
    glDeleteProgram(program);
    return;
  }
  // The temporary's name becomes 0 in the move, so its destructor deletes nothing.
  program_ = GlName<gl::DeleteProgram>(program);
}

}  // namespace eng
