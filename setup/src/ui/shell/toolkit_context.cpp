#include "ui/shell/toolkit_context.h"

#include <imgui.h>
#include <imgui_impl_win32.h>

namespace setup {

ToolkitContext::ToolkitContext(HWND hwnd, ImFontAtlas& atlas) {
  IMGUI_CHECKVERSION();
  context_ = ImGui::CreateContext(&atlas);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the window is stored between runs
  io.ImeSetInputScreenPosFn = nullptr;  // the window places the input method itself (ui/access/text_caret.h)
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  ImGui_ImplWin32_Init(hwnd);
}

ToolkitContext::~ToolkitContext() {
  ImGui_ImplWin32_Shutdown();
  ImGui::DestroyContext(context_);
}

}  // namespace setup
