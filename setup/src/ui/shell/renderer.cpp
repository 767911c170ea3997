#include "ui/shell/renderer.h"

#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_opengl3_loader.h>

#include "ui/shell/opengl2_functions.h"

namespace setup {

namespace {

constexpr GLenum NO_ERROR_GL = 0;

constexpr Renderer opengl3_renderer{"opengl3", false,
                                    ImGui_ImplOpenGL3_NewFrame,
                                    ImGui_ImplOpenGL3_RenderDrawData,
                                    ImGui_ImplOpenGL3_CreateDeviceObjects,
                                    ImGui_ImplOpenGL3_CreateFontsTexture,
                                    ImGui_ImplOpenGL3_DestroyFontsTexture,
                                    ImGui_ImplOpenGL3_Shutdown};
constexpr Renderer opengl2_renderer{"opengl2", true,
                                    ImGui_ImplOpenGL2_NewFrame,
                                    ImGui_ImplOpenGL2_RenderDrawData,
                                    ImGui_ImplOpenGL2_CreateDeviceObjects,
                                    ImGui_ImplOpenGL2_CreateFontsTexture,
                                    ImGui_ImplOpenGL2_DestroyFontsTexture,
                                    ImGui_ImplOpenGL2_Shutdown};

// Whether the context compiles and links a program in the shading language
// the OpenGL 3 backend writes its shaders in. A context can report 3.0 and
// still lack it (a driver limited to GLSL 1.20); the backend would then draw
// nothing at all.
bool shading_language_works() {
  static const char* const vertex = "#version 130\nin vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
  static const char* const fragment = "#version 130\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  const auto compiled = [](GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    if (!shader) return GLuint{0};
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
      glDeleteShader(shader);
      return GLuint{0};
    }
    return shader;
  };
  const GLuint vs = compiled(GL_VERTEX_SHADER, vertex), fs = compiled(GL_FRAGMENT_SHADER, fragment);
  GLint linked = GL_FALSE;
  if (vs && fs) {
    const GLuint program = glCreateProgram();
    if (program) {
      glAttachShader(program, vs);
      glAttachShader(program, fs);
      glLinkProgram(program);
      glGetProgramiv(program, GL_LINK_STATUS, &linked);
      glDeleteProgram(program);
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  while (glGetError() != NO_ERROR_GL) {
  }
  return linked == GL_TRUE;
}

}  // namespace

// The OpenGL 3 backend refuses a context below 3.0 (and then has no state,
// so it must not be used at all); one whose shaders would not run is shut
// down again.
std::optional<RunningRenderer> start_renderer() {
  if (ImGui_ImplOpenGL3_Init("#version 130")) {
    if (shading_language_works()) return RunningRenderer(opengl3_renderer);
    ImGui_ImplOpenGL3_Shutdown();
  }
  if (opengl2_functions_present() && ImGui_ImplOpenGL2_Init()) return RunningRenderer(opengl2_renderer);
  return std::nullopt;
}

}  // namespace setup
