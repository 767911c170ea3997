/* The OpenGL baseline of bench/first_frame.py: a borderless window with an
   OpenGL context that clears and swaps once, then waits to be ended. It
   sends the setup program's start-up marks ("start" when it runs,
   "first-frame" after the swap), so its first frame and peak memory stand
   beside the window's. */
#include <windows.h>
#include <GL/gl.h>

#include <stdio.h>

static void mark(const char* stage) {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const unsigned long long since_epoch =
      ((((unsigned long long)now.dwHighDateTime) << 32) | now.dwLowDateTime) - 116444736000000000ULL;
  char line[96];
  snprintf(line, sizeof line, "velmora-startup %s %llu.%06llu\n", stage, since_epoch / 10000000ULL,
           (since_epoch % 10000000ULL) / 10ULL);
  OutputDebugStringA(line);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  (void)previous; (void)command_line;
  mark("start");
  WNDCLASSW wc = {0};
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
  SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
  HGLRC gl = wglCreateContext(dc);
  wglMakeCurrent(dc, gl);
  ShowWindow(hwnd, show);
  glClearColor(0.1f, 0.1f, 0.12f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SwapBuffers(dc);
  mark("first-frame");
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
