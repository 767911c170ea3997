// The toolkit's context for the window: Dear ImGui's context on the fonts'
// atlas (made before it, while the OpenGL context is made), configured for
// the window, with its Win32 backend on the window. Made current on
// creation; the backend is shut down and the context destroyed with the
// owner, which the atlas must outlive. Not movable: ImGui keeps it current
// by address.
#pragma once

#include <windows.h>

struct ImFontAtlas;
struct ImGuiContext;

namespace setup {

class ToolkitContext {
 public:
  ToolkitContext(HWND hwnd, ImFontAtlas& atlas);
  ToolkitContext(const ToolkitContext&) = delete;
  ToolkitContext& operator=(const ToolkitContext&) = delete;
  ~ToolkitContext();

 private:
  ImGuiContext* context_;
};

}  // namespace setup
