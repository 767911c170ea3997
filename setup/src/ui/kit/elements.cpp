/*
 * Moves the focus bit to the focused control's record, clearing it elsewhere.
 */
#include "ui/kit/elements.h"

namespace setup {

void mark_focus(UiElements& elements, ImGuiID focused) {
  for (UiElement& e : elements) {
    // Zero means no focus, so records with id 0 never match.
    const bool has_it = focused != 0 && e.id == focused && (e.states & element_state::Focusable);
    e.states = has_it ? e.states | element_state::Focused : e.states & ~element_state::Focused;
  }
}

}  // namespace setup
