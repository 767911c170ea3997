// A window whose start ends early gives everything it made back to the
// system: its class and its icon, so the process can open it again. Each case stops the start
// at one step with a hook on the window's creation, as a system short of
// resources would.
#include "ui/shell/shell.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "sys/system_dlls.h"
#include "ui/shell/gl_context.h"
#include "ui/shell/native_window.h"


namespace setup {
namespace {

// How the hook stops the start.
enum class Stop { window, opengl_context };

struct Hooked {
  Stop stop = Stop::window;
  HICON icon = nullptr;  // the class's icon, while the window was being made
  WNDPROC procedure = nullptr;
};
Hooked hooked;

bool is_setup_window(HWND hwnd) {
  wchar_t name[64] = L"";
  return GetClassNameW(hwnd, name, 64) && std::wstring_view(name) == SETUP_WINDOW_CLASS;
}

// Gives the window a pixel format of its own before the shell asks for one:
// a window takes one pixel format in its life, so the shell's is refused.
LRESULT CALLBACK taking_pixel_format(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CREATE) {
    const HDC dc = GetDC(hwnd);
    PIXELFORMATDESCRIPTOR pfd{};
    const int formats = DescribePixelFormat(dc, 1, sizeof pfd, &pfd);
    EXPECT_GT(formats, 1);
    EXPECT_TRUE(SetPixelFormat(dc, formats, &pfd)) << "the test cannot take the pixel format";
    ReleaseDC(hwnd, dc);
  }
  return CallWindowProcW(hooked.procedure, hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK on_window_made(int code, WPARAM wparam, LPARAM lparam) {
  const auto hwnd = reinterpret_cast<HWND>(wparam);
  if (code == HCBT_CREATEWND && is_setup_window(hwnd)) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), SETUP_WINDOW_CLASS, &wc)) hooked.icon = wc.hIcon;
    if (hooked.stop == Stop::window) return 1;  // refused
    hooked.procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(taking_pixel_format)));
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

RgbaImage red_square() {
  RgbaImage image{32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 0)};
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) image.pixels[i] = image.pixels[i + 3] = 255;
  return image;
}

bool class_registered() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  return GetClassInfoExW(GetModuleHandleW(nullptr), SETUP_WINDOW_CLASS, &wc) != 0;
}

bool icon_exists(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return false;
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return true;
}

class WindowStartTest : public ::testing::TestWithParam<Stop> {};

TEST_P(WindowStartTest, EndingEarlyLeavesNeitherTheClassNorTheIconNorAQuitMessage) {
  hooked = Hooked{GetParam()};
  const HHOOK hook = SetWindowsHookExW(WH_CBT, on_window_made, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(hook);
  ShellOptions options;
  options.title = "window start";
  options.icon = red_square();
  bool created = false;
  const Status shown = run_shell(options, [&](const ShellContext&) -> std::unique_ptr<ShellApp> {
    created = true;
    return nullptr;
  });
  UnhookWindowsHookEx(hook);

  EXPECT_FALSE(shown.ok());
  EXPECT_EQ(shown.error(), GetParam() == Stop::window ? "the window cannot be created"
                                                        : "the OpenGL context cannot be created");
  EXPECT_FALSE(created);
  ASSERT_TRUE(hooked.icon) << "the class had no icon";
  EXPECT_FALSE(class_registered()) << "the window class is still registered";
  EXPECT_FALSE(icon_exists(hooked.icon)) << "the window's icon was not destroyed";
  MSG quit;
  EXPECT_FALSE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "a quit message was left for the thread";
}

std::string stop_name(const ::testing::TestParamInfo<Stop>& stop) {
  return stop.param == Stop::window ? "Window" : "OpenGlContext";
}
INSTANTIATE_TEST_SUITE_P(Stops, WindowStartTest, ::testing::Values(Stop::window, Stop::opengl_context), stop_name);

HGLRC current_gl_context() {
  using GetCurrentContextFn = HGLRC(WINAPI*)();
  static const auto fn = system_function<GetCurrentContextFn>(L"opengl32.dll", "wglGetCurrentContext");
  return fn ? fn() : nullptr;
}

TEST(GlContextTest, IsCurrentForAsLongAsItsOneOwnerLives) {
  const UniqueWindow window(CreateWindowExW(0, L"STATIC", L"gl", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                            GetModuleHandleW(nullptr), nullptr));
  ASSERT_TRUE(window);
  {
    Expected<GlContext> made = GlContext::create(window.get());
    ASSERT_TRUE(made.ok()) << made.error();
    const HGLRC context = current_gl_context();
    EXPECT_NE(context, nullptr);
    {
      const GlContext moved = std::move(made.value());
    }
    EXPECT_EQ(current_gl_context(), nullptr) << "the context outlived the owner it was moved to";
  }
  EXPECT_EQ(current_gl_context(), nullptr);
}

}  // namespace
}  // namespace setup
