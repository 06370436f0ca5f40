#include "engine/render/gl_context.hpp"

#include <GLES3/gl3.h>
#include <SDL.h>

namespace eng::gl {

bool startVideoForEs3(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = std::string("SDL video: ") + SDL_GetError();
    return false;
  }
  // Video and the GL driver stay loaded for the life of the process once started: unloading Mesa's driver
  // leaves its allocations unreachable (leaks to the sanitizers), and loading it again is slow.
  static const bool pinned = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
  (void)pinned;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  return true;
}

namespace {
// The driver's message for a shader or program that failed, read by its info-log call.
template <class GetInfoLog>
std::string infoLog(GLuint id, GetInfoLog getInfoLog) {
  char buf[2048];
  GLsizei n = 0;
  getInfoLog(id, sizeof buf, &n, buf);
  return std::string(buf, static_cast<std::size_t>(n));
}

unsigned compile(GLenum type, const char* src, std::string& why) {
  const GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    why = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + infoLog(s, glGetShaderInfoLog);
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

unsigned buildProgram(const char* vertexSource, const char* fragmentSource, std::string& why) {
  const unsigned v = compile(GL_VERTEX_SHADER, vertexSource, why);
  if (!v) return 0;
  const unsigned f = compile(GL_FRAGMENT_SHADER, fragmentSource, why);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  const GLuint id = glCreateProgram();
  glAttachShader(id, v);
  glAttachShader(id, f);
  glLinkProgram(id);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    why = "link: " + infoLog(id, glGetProgramInfoLog);
    glDeleteProgram(id);
    return 0;
  }
  return id;
}

}  // namespace eng::gl
