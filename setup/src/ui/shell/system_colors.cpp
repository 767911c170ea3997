// The palette for the system's high-contrast setting and colours, read at the
// start and again whenever the system says its settings or colours changed.
#include <imgui.h>

#include "ui/kit/theme.h"
#include "ui/shell/shell_window.h"

namespace setup::shell {

namespace {

bool high_contrast_on() {
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof hc;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && theme::high_contrast_from_flags(hc.dwFlags);
}

}  // namespace

void follow_system_colors() {
  const auto color = [](int index) { return static_cast<std::uint32_t>(GetSysColor(index)); };
  const theme::SystemColors system{color(COLOR_WINDOW),     color(COLOR_WINDOWTEXT),    color(COLOR_BTNFACE),
                                   color(COLOR_BTNTEXT),    color(COLOR_HIGHLIGHT),     color(COLOR_HIGHLIGHTTEXT),
                                   color(COLOR_GRAYTEXT),   color(COLOR_HOTLIGHT)};
  theme::use_palette(theme::palette_for(high_contrast_on(), system), ImGui::GetStyle());
}

}  // namespace setup::shell
