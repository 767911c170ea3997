/*
 * Lets the program call OpenGL 1.1 without importing opengl32.dll, by supplying its own definition
 * of each function and of the import pointer that compiled callers go through. A name table drives
 * the check that start_renderer makes before it initialises the OpenGL 2 backend. After that, a
 * call from the backend reads the import pointer, enters the forwarder and jumps to the system's
 * function, whose address the forwarder keeps in a static. The table and the forwarders are two
 * separate lists that share nothing but the names, so they have to be changed together.
 */
#include "ui/shell/opengl2_functions.h"

#include <windows.h>

#include "sys/system_dlls.h"

namespace setup {

namespace {

// Holds one entry for each forwarder defined below. A forwarder missing from this table would
// escape the check, and if the DLL lacked its function the first call would go through a null
// pointer. The spelling matters, since exports are looked up by exact, case-sensitive name.
constexpr const char* renderer_functions[] = {
    "glBindTexture", "glBlendFunc",     "glColorPointer", "glDeleteTextures", "glDisable",        "glDisableClientState",
    "glDrawElements", "glEnable",       "glEnableClientState", "glGenTextures", "glGetIntegerv",  "glGetTexEnviv",
    "glLoadIdentity", "glMatrixMode",   "glOrtho",        "glPixelStorei",    "glPolygonMode",    "glPopAttrib",
    "glPopMatrix",    "glPushAttrib",   "glPushMatrix",   "glScissor",        "glShadeModel",     "glTexCoordPointer",
    "glTexEnvi",      "glTexImage2D",   "glTexParameteri", "glVertexPointer", "glViewport"};

}  // namespace

// Walks the table afresh on each call and keeps none of the addresses; the forwarders look theirs
// up again. One missing name is enough for false, and start_renderer then ends without a renderer.
bool opengl2_functions_present() {
  for (const char* name : renderer_functions) {
    // The signature here is a placeholder that fits none of the functions with parameters. That
    // does no harm because the pointer is only tested for null, never called.
    if (!system_function<void(WINAPI*)()>(L"opengl32.dll", name)) return false;
  }
  return true;
}

}  // namespace setup

// The types of <GL/gl.h>, whose declarations of these functions say dllimport.
using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLbitfield = unsigned int;
using GLdouble = double;
using GLvoid = void;

// Each definition forwards to the function of the same name in System32's
// opengl32.dll; opengl2_functions_present() is checked before any is called.
// The backend, compiled against <GL/gl.h>, calls through the import pointer
// __imp_<name>, which is defined here too, pointing at the forwarder.
#define VELMORA_FORWARD_GL(ret, name, params, args)                            \
  extern "C" ret APIENTRY name params {                                        \
    using Fn = ret(APIENTRY*) params;                                          \
    static const auto fn = setup::system_function<Fn>(L"opengl32.dll", #name); \
    return fn args;                                                            \
  }                                                                            \
  extern "C" {                                                                 \
  ret(APIENTRY* __imp_##name) params = name;                                   \
  }

// The parameter list and the argument list each need their own parentheses, which keep their
// commas from splitting the macro's arguments; a function without parameters passes (void) and ().
// Here the first glBindTexture call looks up "glBindTexture" and later ones reuse the address. A
// null result would be kept just the same, with no second lookup.
VELMORA_FORWARD_GL(void, glBindTexture, (GLenum target, GLuint texture), (target, texture))
VELMORA_FORWARD_GL(void, glBlendFunc, (GLenum s, GLenum d), (s, d))
VELMORA_FORWARD_GL(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* p),
                   (size, type, stride, p))
VELMORA_FORWARD_GL(void, glDeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))
VELMORA_FORWARD_GL(void, glDisable, (GLenum cap), (cap))
VELMORA_FORWARD_GL(void, glDisableClientState, (GLenum array), (array))
VELMORA_FORWARD_GL(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices),
                   (mode, count, type, indices))
VELMORA_FORWARD_GL(void, glEnable, (GLenum cap), (cap))
VELMORA_FORWARD_GL(void, glEnableClientState, (GLenum array), (array))
VELMORA_FORWARD_GL(void, glGenTextures, (GLsizei n, GLuint* textures), (n, textures))
VELMORA_FORWARD_GL(void, glGetIntegerv, (GLenum pname, GLint* params), (pname, params))
VELMORA_FORWARD_GL(void, glGetTexEnviv, (GLenum target, GLenum pname, GLint* params), (target, pname, params))
VELMORA_FORWARD_GL(void, glLoadIdentity, (void), ())
VELMORA_FORWARD_GL(void, glMatrixMode, (GLenum mode), (mode))
VELMORA_FORWARD_GL(void, glOrtho,
                   (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_val, GLdouble far_val),
                   (left, right, bottom, top, near_val, far_val))
VELMORA_FORWARD_GL(void, glPixelStorei, (GLenum pname, GLint param), (pname, param))
VELMORA_FORWARD_GL(void, glPolygonMode, (GLenum face, GLenum mode), (face, mode))
VELMORA_FORWARD_GL(void, glPopAttrib, (void), ())
VELMORA_FORWARD_GL(void, glPopMatrix, (void), ())
VELMORA_FORWARD_GL(void, glPushAttrib, (GLbitfield mask), (mask))
VELMORA_FORWARD_GL(void, glPushMatrix, (void), ())
VELMORA_FORWARD_GL(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
VELMORA_FORWARD_GL(void, glShadeModel, (GLenum mode), (mode))
VELMORA_FORWARD_GL(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* p),
                   (size, type, stride, p))
VELMORA_FORWARD_GL(void, glTexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))
VELMORA_FORWARD_GL(void, glTexImage2D,
                   (GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height, GLint border,
                    GLenum format, GLenum type, const GLvoid* pixels),
                   (target, level, internal_format, width, height, border, format, type, pixels))
VELMORA_FORWARD_GL(void, glTexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))
VELMORA_FORWARD_GL(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* p),
                   (size, type, stride, p))
VELMORA_FORWARD_GL(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
