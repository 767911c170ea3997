/* The OpenGL baseline of bench/first_frame.py: a borderless window with an
   OpenGL context that clears and swaps once, then waits to be ended. It
   sends the setup program's start-up marks ("start" when it runs,
   "first-frame" after the swap), so its first frame and peak memory stand
   beside the window's.

   bare_gl.exe draw: the same window also draws one blended, textured quad
   the way the toolkit's OpenGL 3 renderer draws (a GLSL 1.30 program, a
   vertex buffer and array, a 4 x 4 texture); bare_gl.exe draw-fixed the
   way its fixed-function OpenGL 2 renderer does. What these cost beyond
   the clear is the driver's for drawing anything at all (with Mesa's
   llvmpipe: compiling the pipeline's shaders with LLVM). */
#include <windows.h>
#include <GL/gl.h>

#include <stdio.h>
#include <string.h>

/* Opens a window, makes an OpenGL context current on it, clears it, and lets the command line
   choose between no drawing, the shader path and the fixed-function path. Both paths go through
   bind_small_texture, which leaves its texture, blending and scissor set in the context for the
   draw that follows. The shader path also fills the gl2 table, which works only once the context
   is current. Everything done between the two marks, shader compiling included, counts towards the
   first frame. */
typedef char GLchar;
typedef ptrdiff_t GLsizeiptr;
/* The Windows gl.h stops at OpenGL 1.1, so the later constants and types are declared by hand. */
#define GL_ARRAY_BUFFER 0x8892
#define GL_STATIC_DRAW 0x88E4
#define GL_FRAGMENT_SHADER 0x8B30
#define GL_VERTEX_SHADER 0x8B31

/* The OpenGL 2 and 3 functions the shader path needs, from the driver. */
static struct {
  /* APIENTRY must stay on each pointer: on 32-bit Windows it selects stdcall, and a mismatch would
     unbalance the stack. */
  GLuint (APIENTRY *create_shader)(GLenum);
  void (APIENTRY *shader_source)(GLuint, GLsizei, const GLchar* const*, const GLint*);
  void (APIENTRY *compile_shader)(GLuint);
  GLuint (APIENTRY *create_program)(void);
  void (APIENTRY *attach_shader)(GLuint, GLuint);
  void (APIENTRY *link_program)(GLuint);
  void (APIENTRY *use_program)(GLuint);
  void (APIENTRY *gen_buffers)(GLsizei, GLuint*);
  void (APIENTRY *bind_buffer)(GLenum, GLuint);
  void (APIENTRY *buffer_data)(GLenum, GLsizeiptr, const void*, GLenum);
  void (APIENTRY *gen_vertex_arrays)(GLsizei, GLuint*);
  void (APIENTRY *bind_vertex_array)(GLuint);
  void (APIENTRY *enable_vertex_attrib_array)(GLuint);
  void (APIENTRY *vertex_attrib_pointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*);
  void (APIENTRY *bind_attrib_location)(GLuint, GLuint, const GLchar*);
} gl2;

static int load_gl2(void) {
/* Stores through a PROC pointer because the fields differ in type, and makes load_gl2 return 0 at
   the first function the driver lacks. */
#define LOAD(field, name) if (!(*(PROC*)&gl2.field = wglGetProcAddress(name))) return 0
  LOAD(create_shader, "glCreateShader"); LOAD(shader_source, "glShaderSource");
  LOAD(compile_shader, "glCompileShader"); LOAD(create_program, "glCreateProgram");
  LOAD(attach_shader, "glAttachShader"); LOAD(link_program, "glLinkProgram");
  LOAD(use_program, "glUseProgram"); LOAD(gen_buffers, "glGenBuffers");
  LOAD(bind_buffer, "glBindBuffer"); LOAD(buffer_data, "glBufferData");
  LOAD(gen_vertex_arrays, "glGenVertexArrays"); LOAD(bind_vertex_array, "glBindVertexArray");
  LOAD(enable_vertex_attrib_array, "glEnableVertexAttribArray");
  LOAD(vertex_attrib_pointer, "glVertexAttribPointer"); LOAD(bind_attrib_location, "glBindAttribLocation");
#undef LOAD
  return 1;
}

static void bind_small_texture(void) {
  static unsigned char pixels[4 * 4 * 4];
  GLuint texture;
  memset(pixels, 0xC0, sizeof pixels);
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  /* Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
     texture incomplete, so a plain one is set. */
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  /* Every texel byte is 0xC0, about 0.753, alpha included, so blending really mixes: red becomes
     0.9 * 0.753 * 0.753 + 0.1 * 0.247, about 0.535, over the clear colour. */
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  /* The same size as the window made in WinMain, so the test is active but cuts nothing off;
     change both together. */
  glScissor(0, 0, 860, 520);
}

static void draw_with_shaders(void) {
  static const GLchar* vertex =
      "#version 130\nin vec2 p; in vec2 uv; out vec2 f_uv;\n"
      "void main() { f_uv = uv; gl_Position = vec4(p, 0.0, 1.0); }\n";
  static const GLchar* fragment =
      "#version 130\nuniform sampler2D t; in vec2 f_uv; out vec4 c;\n"
      "void main() { c = vec4(0.9, 0.9, 0.9, 1.0) * texture(t, f_uv); }\n";
  /* Two triangles, each vertex being x, y, u, v. Running from -0.5 to 0.5 in clip space, the quad
     covers half the window each way, 430 x 260 pixels. */
  static const float quad[] = {-0.5f, -0.5f, 0, 0, 0.5f, -0.5f, 1, 0, 0.5f, 0.5f, 1, 1,
                               -0.5f, -0.5f, 0, 0, 0.5f, 0.5f, 1, 1, -0.5f, 0.5f, 0, 1};
  GLuint vs, fs, program, buffer, array;
  /* If a function is missing, the frame is shown with the clear alone. */
  if (!load_gl2()) return;
  vs = gl2.create_shader(GL_VERTEX_SHADER);
  fs = gl2.create_shader(GL_FRAGMENT_SHADER);
  gl2.shader_source(vs, 1, &vertex, NULL);
  gl2.shader_source(fs, 1, &fragment, NULL);
  gl2.compile_shader(vs);
  gl2.compile_shader(fs);
  program = gl2.create_program();
  gl2.attach_shader(program, vs);
  gl2.attach_shader(program, fs);
  /* Locations take effect only at linking, so they are bound before link_program; 0 and 1 must
     match the attribute calls below. */
  gl2.bind_attrib_location(program, 0, "p");
  gl2.bind_attrib_location(program, 1, "uv");
  gl2.link_program(program);
  gl2.use_program(program);
  /* The sampler t is never set and so keeps its initial value 0, the texture unit this call binds
     to. */
  bind_small_texture();
  gl2.gen_vertex_arrays(1, &array);
  /* The array is bound first so that it records the attribute set-up. Each pointer call also takes
     the buffer bound at that moment. */
  gl2.bind_vertex_array(array);
  gl2.gen_buffers(1, &buffer);
  gl2.bind_buffer(GL_ARRAY_BUFFER, buffer);
  gl2.buffer_data(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  gl2.enable_vertex_attrib_array(0);
  gl2.enable_vertex_attrib_array(1);
  gl2.vertex_attrib_pointer(0, 2, GL_FLOAT, GL_FALSE, 16, (const void*)0);
  /* With a buffer bound, the last argument is a byte offset: u and v follow two 4-byte floats, and
     a vertex is 16 bytes long. */
  gl2.vertex_attrib_pointer(1, 2, GL_FLOAT, GL_FALSE, 16, (const void*)8);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

static void draw_fixed_function(void) {
  bind_small_texture();
  glEnable(GL_TEXTURE_2D);
  /* Modulating multiplies the texel by the current colour, the same product the fragment shader
     computes. No matrix is set, so the identity leaves the vertices in clip space. */
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4f(0.9f, 0.9f, 0.9f, 1.0f);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0); glVertex2f(-0.5f, -0.5f);
  glTexCoord2f(1, 0); glVertex2f(0.5f, -0.5f);
  glTexCoord2f(1, 1); glVertex2f(0.5f, 0.5f);
  glTexCoord2f(0, 1); glVertex2f(-0.5f, 0.5f);
  glEnd();
}

static void mark(const char* stage) {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  /* FILETIME counts 100 ns ticks from 1601; the subtraction moves the origin to 1970. A remainder
     of 12345678 ticks prints as 1.234567: whole seconds, then microseconds padded to six digits. */
  const unsigned long long since_epoch =
      ((((unsigned long long)now.dwHighDateTime) << 32) | now.dwLowDateTime) - 116444736000000000ULL;
  char line[96];
  snprintf(line, sizeof line, "velmora-startup %s %llu.%06llu\n", stage, since_epoch / 10000000ULL,
           (since_epoch % 10000000ULL) / 10ULL);
  OutputDebugStringA(line);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  (void)previous;
  mark("start");
  WNDCLASSW wc = {0};
  /* Gives the window one device context for its whole life, so dc keeps its pixel format and is
     not released. */
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"bare-gl";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"bare", WS_POPUP, 100, 100, 860, 520, NULL, NULL, instance, NULL);
  HDC dc = GetDC(hwnd);
  PIXELFORMATDESCRIPTOR pfd = {sizeof pfd, 1, PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,
                               PFD_TYPE_RGBA, 32};
  pfd.cAlphaBits = 8;
  /* The pixel format has to be set before wglCreateContext, which makes a context for the format
     dc has. */
  SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
  HGLRC gl = wglCreateContext(dc);
  wglMakeCurrent(dc, gl);
  ShowWindow(hwnd, show);
  glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  /* The whole command line, without the program name, must match exactly; anything else leaves the
     clear alone. */
  if (strcmp(command_line, "draw") == 0) draw_with_shaders();
  if (strcmp(command_line, "draw-fixed") == 0) draw_fixed_function();
  SwapBuffers(dc);
  mark("first-frame");
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
