#include "ui/access/accessibility.h"

#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "base/utf.h"
#include "sys/system_dlls.h"

namespace setup {

namespace {

// oleacc.dll is not a KnownDLL: its functions are taken from System32.
using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using AccessibleObjectFromWindowFn = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);

LresultFromObjectFn lresult_from_object() {
  static const auto fn = system_function<LresultFromObjectFn>(L"oleacc.dll", "LresultFromObject");
  return fn;
}

AccessibleObjectFromWindowFn accessible_object_from_window() {
  static const auto fn = system_function<AccessibleObjectFromWindowFn>(L"oleacc.dll", "AccessibleObjectFromWindow");
  return fn;
}

LONG msaa_role(ElementRole role) {
  switch (role) {
    case ElementRole::Text: return ROLE_SYSTEM_STATICTEXT;
    case ElementRole::Button: return ROLE_SYSTEM_PUSHBUTTON;
    case ElementRole::CheckBox: return ROLE_SYSTEM_CHECKBUTTON;
    case ElementRole::Field: return ROLE_SYSTEM_TEXT;
    case ElementRole::ProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
    case ElementRole::Alert: return ROLE_SYSTEM_ALERT;
    case ElementRole::DragArea: return ROLE_SYSTEM_GRIP;
  }
  return ROLE_SYSTEM_CLIENT;
}

LONG msaa_states(unsigned states) {
  LONG s = 0;
  if (states & element_state::Focusable) s |= STATE_SYSTEM_FOCUSABLE;
  if (states & element_state::Focused) s |= STATE_SYSTEM_FOCUSED;
  if (states & element_state::Unavailable) s |= STATE_SYSTEM_UNAVAILABLE;
  if (states & element_state::Checked) s |= STATE_SYSTEM_CHECKED;
  if (states & element_state::Default) s |= STATE_SYSTEM_DEFAULT;
  if (states & element_state::ReadOnly) s |= STATE_SYSTEM_READONLY;
  return s;
}

bool acts(const UiElement& e) {
  return (e.role == ElementRole::Button || e.role == ElementRole::CheckBox) &&
         !(e.states & element_state::Unavailable);
}

BSTR bstr_from_utf8(std::string_view text) {
  const std::wstring wide = utf16_from_utf8(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

HRESULT answer_text(std::string_view text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = bstr_from_utf8(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

void set_child(VARIANT* v, LONG child) {
  VariantInit(v);
  v->vt = VT_I4;
  v->lVal = child;
}

// How far `e` lies beyond `f` in the direction (negative: not beyond), and
// how far apart the two are across it (0 where they overlap).
struct Offset {
  float along = -1, across = 0;
};

float gap(float min_a, float max_a, float min_b, float max_b) {
  return std::max({0.0f, min_b - max_a, min_a - max_b});
}

Offset offset_in_direction(const UiElement& f, const UiElement& e, long direction) {
  switch (direction) {
    case NAVDIR_UP: return {f.min.y - e.max.y, gap(f.min.x, f.max.x, e.min.x, e.max.x)};
    case NAVDIR_DOWN: return {e.min.y - f.max.y, gap(f.min.x, f.max.x, e.min.x, e.max.x)};
    case NAVDIR_LEFT: return {f.min.x - e.max.x, gap(f.min.y, f.max.y, e.min.y, e.max.y)};
    case NAVDIR_RIGHT: return {e.min.x - f.max.x, gap(f.min.y, f.max.y, e.min.y, e.max.y)};
    default: return {};
  }
}

// The index of the element next to `from` in the direction, or -1: the
// nearest of those straight that way (overlapping it across the direction).
// Where none is, the way goes on as reading does, row by row: to the first
// element after it that lies below or to the right, the last before it that
// lies above or to the left. Nearness alone would jump across columns, from
// the form's last check box down to the banner's texts instead of the
// buttons under the form.
int nearest_in_direction(const UiElements& elements, int from, long direction) {
  const UiElement& f = elements[static_cast<std::size_t>(from)];
  const bool forward = direction == NAVDIR_DOWN || direction == NAVDIR_RIGHT;
  int best = -1, along_the_reading = -1;
  float best_distance = std::numeric_limits<float>::max();
  for (int i = 0; i < static_cast<int>(elements.size()); ++i) {
    if (i == from) continue;
    const Offset o = offset_in_direction(f, elements[static_cast<std::size_t>(i)], direction);
    if (o.along < 0) continue;
    if (o.across == 0 && o.along < best_distance) {
      best = i;
      best_distance = o.along;
    }
    if (forward ? i > from && along_the_reading < 0 : i < from) along_the_reading = i;
  }
  return best >= 0 ? best : along_the_reading;
}

// The client area's object. Every answer comes from the snapshot that was
// current when the call began; a command is queued and the window woken.
class WindowObject final : public IAccessible {
 public:
  explicit WindowObject(std::shared_ptr<AccessState> state) : state_(std::move(state)) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: clients call the vtable; there is no type library.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    const auto from_window = accessible_object_from_window();
    HWND hwnd = nullptr;
    if (!snapshot(hwnd)) return CO_E_OBJNOTCONNECTED;
    if (!from_window) return S_FALSE;
    return from_window(hwnd, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch, reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    const auto s = snapshot();
    if (!s) return CO_E_OBJNOTCONNECTED;
    *count = static_cast<LONG>(s->elements.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const auto s = snapshot();
    if (!s) return CO_E_OBJNOTCONNECTED;
    if (child.vt == VT_I4 && child.lVal == CHILDID_SELF) {
      AddRef();
      *out = this;
      return S_OK;
    }
    // The elements are simple children: the parent answers for them.
    return element_of(*s, child) ? S_FALSE : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    return with_element(child, [&](const UiElement* e) {
      if (!e) return answer_text(utf8_from_utf16(window_name()), name);
      return answer_text(e->name, name);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!value) return E_POINTER;
    *value = nullptr;
    return with_element(child, [&](const UiElement* e) {
      if (!e || (e->role != ElementRole::Field && e->role != ElementRole::ProgressBar)) return S_FALSE;
      *value = bstr_from_utf8(e->value);  // an empty field has an empty value, not none
      return *value ? S_OK : E_OUTOFMEMORY;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override { return no_text(child, out); }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override { return no_text(child, out); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    if (!file || !topic) return E_POINTER;
    *file = nullptr;
    *topic = 0;
    return with_element(child, [](const UiElement*) { return S_FALSE; });
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override { return no_text(child, out); }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    VariantInit(role);
    return with_element(child, [&](const UiElement* e) {
      set_child(role, e ? msaa_role(e->role) : ROLE_SYSTEM_DIALOG);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    VariantInit(state);
    HWND hwnd = nullptr;
    const auto s = snapshot(hwnd);
    if (!s) return CO_E_OBJNOTCONNECTED;
    if (child.vt == VT_I4 && child.lVal == CHILDID_SELF) {
      LONG bits = STATE_SYSTEM_FOCUSABLE;
      if (GetForegroundWindow() == hwnd && focused_index(*s) < 0) bits |= STATE_SYSTEM_FOCUSED;
      set_child(state, bits);
      return S_OK;
    }
    const UiElement* e = element_of(*s, child);
    if (!e) return E_INVALIDARG;
    set_child(state, msaa_states(e->states));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    VariantInit(focus);
    HWND hwnd = nullptr;
    const auto s = snapshot(hwnd);
    if (!s) return CO_E_OBJNOTCONNECTED;
    const int index = focused_index(*s);
    if (index >= 0) {
      set_child(focus, index + 1);
      return S_OK;
    }
    if (GetForegroundWindow() == hwnd) {
      set_child(focus, CHILDID_SELF);
      return S_OK;
    }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (!selection) return E_POINTER;
    VariantInit(selection);
    return snapshot() ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!action) return E_POINTER;
    *action = nullptr;
    return with_element(child, [&](const UiElement* e) {
      if (!e || !acts(*e)) return S_FALSE;
      if (e->role == ElementRole::CheckBox) {
        return answer_text((e->states & element_state::Checked) ? "Uncheck" : "Check", action);
      }
      return answer_text("Press", action);
    });
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return with_element(child, [&](const UiElement* e) -> HRESULT {
      if (!e) return S_FALSE;
      if (!(flags & SELFLAG_TAKEFOCUS)) return S_FALSE;
      if (!(e->states & element_state::Focusable) || (e->states & element_state::Unavailable)) return S_FALSE;
      queue(ElementCommand{e->id, ElementCommandKind::Focus, {}});
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    HWND hwnd = nullptr;
    const auto s = snapshot(hwnd);
    if (!s) return CO_E_OBJNOTCONNECTED;
    POINT origin{0, 0};
    if (!ClientToScreen(hwnd, &origin)) return E_FAIL;
    if (child.vt == VT_I4 && child.lVal == CHILDID_SELF) {
      RECT client{};
      GetClientRect(hwnd, &client);
      *left = origin.x;
      *top = origin.y;
      *width = client.right - client.left;
      *height = client.bottom - client.top;
      return S_OK;
    }
    const UiElement* e = element_of(*s, child);
    if (!e) return E_INVALIDARG;
    const auto px = [&](float points) { return static_cast<LONG>(std::lround(points * s->scale)); };
    *left = origin.x + px(e->min.x);
    *top = origin.y + px(e->min.y);
    *width = px(e->max.x) - px(e->min.x);
    *height = px(e->max.y) - px(e->min.y);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    VariantInit(end);
    const auto s = snapshot();
    if (!s) return CO_E_OBJNOTCONNECTED;
    const int count = static_cast<int>(s->elements.size());
    const bool from_self = start.vt == VT_I4 && start.lVal == CHILDID_SELF;
    if (!from_self && !element_of(*s, start)) return E_INVALIDARG;
    int to = -1;
    if (from_self) {
      if (direction == NAVDIR_FIRSTCHILD && count > 0) to = 0;
      if (direction == NAVDIR_LASTCHILD && count > 0) to = count - 1;
      // Siblings of the window are the system's to tell.
    } else {
      const int from = start.lVal - 1;
      if (direction == NAVDIR_NEXT && from + 1 < count) to = from + 1;
      if (direction == NAVDIR_PREVIOUS && from > 0) to = from - 1;
      if (direction >= NAVDIR_UP && direction <= NAVDIR_RIGHT) to = nearest_in_direction(s->elements, from, direction);
    }
    if (to < 0) return S_FALSE;
    set_child(end, to + 1);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override {
    if (!hit) return E_POINTER;
    VariantInit(hit);
    HWND hwnd = nullptr;
    const auto s = snapshot(hwnd);
    if (!s) return CO_E_OBJNOTCONNECTED;
    POINT p{x, y};
    RECT client{};
    if (!ScreenToClient(hwnd, &p) || !GetClientRect(hwnd, &client) || !PtInRect(&client, p)) return S_FALSE;
    const float px = static_cast<float>(p.x) / s->scale, py = static_cast<float>(p.y) / s->scale;
    // The last element built over the point is the one drawn on top (the
    // button inside the running-application box).
    for (int i = static_cast<int>(s->elements.size()) - 1; i >= 0; --i) {
      const UiElement& e = s->elements[static_cast<std::size_t>(i)];
      if (px >= e.min.x && px < e.max.x && py >= e.min.y && py < e.max.y) {
        set_child(hit, i + 1);
        return S_OK;
      }
    }
    set_child(hit, CHILDID_SELF);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return with_element(child, [&](const UiElement* e) -> HRESULT {
      if (!e || !acts(*e)) return DISP_E_MEMBERNOTFOUND;
      queue(ElementCommand{e->id, ElementCommandKind::Press, {}});
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return with_element(child, [&](const UiElement* e) -> HRESULT {
      if (!e || e->role != ElementRole::Field || (e->states & element_state::Unavailable)) return E_NOTIMPL;
      queue(ElementCommand{e->id, ElementCommandKind::SetValue,
                           utf8_from_utf16(std::wstring_view(value ? value : L"", value ? SysStringLen(value) : 0))});
      return S_OK;
    });
  }

 private:
  std::shared_ptr<const AccessSnapshot> snapshot() {
    HWND ignored = nullptr;
    return snapshot(ignored);
  }
  // The current snapshot, or none once the window is gone.
  std::shared_ptr<const AccessSnapshot> snapshot(HWND& hwnd) {
    const std::lock_guard<std::mutex> guard(state_->lock);
    if (!state_->connected || !state_->snapshot) return nullptr;
    hwnd = state_->hwnd;
    return state_->snapshot;
  }
  std::wstring window_name() {
    const std::lock_guard<std::mutex> guard(state_->lock);
    return state_->name;
  }
  static const UiElement* element_of(const AccessSnapshot& s, const VARIANT& child) {
    if (child.vt != VT_I4 || child.lVal < 1 || child.lVal > static_cast<LONG>(s.elements.size())) return nullptr;
    return &s.elements[static_cast<std::size_t>(child.lVal - 1)];
  }
  static int focused_index(const AccessSnapshot& s) {
    for (std::size_t i = 0; i < s.elements.size(); ++i) {
      if (s.elements[i].states & element_state::Focused) return static_cast<int>(i);
    }
    return -1;
  }
  // Calls answer(element) with the child's element, or null for the window
  // itself; fails for a child that is not there.
  template <class Answer>
  HRESULT with_element(const VARIANT& child, Answer answer) {
    const auto s = snapshot();
    if (!s) return CO_E_OBJNOTCONNECTED;
    if (child.vt == VT_I4 && child.lVal == CHILDID_SELF) return answer(nullptr);
    const UiElement* e = element_of(*s, child);
    return e ? answer(e) : E_INVALIDARG;
  }
  HRESULT no_text(const VARIANT& child, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return with_element(child, [](const UiElement*) { return S_FALSE; });
  }
  void queue(ElementCommand command) {
    RedrawHandle wake;
    {
      const std::lock_guard<std::mutex> guard(state_->lock);
      state_->commands.push_back(std::move(command));
      wake = state_->wake;
    }
    if (wake) wake();
  }

  std::atomic<ULONG> references_{1};
  std::shared_ptr<AccessState> state_;
};

int index_of_role(const UiElements& elements, ElementRole role) {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].role == role) return static_cast<int>(i);
  }
  return -1;
}

bool same_structure(const UiElements& a, const UiElements& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const UiElement& x, const UiElement& y) { return x.role == y.role && x.id == y.id; });
}

// The text that follows the progress bar: the step being worked on.
std::string step_after_progress(const UiElements& elements, int progress) {
  const std::size_t next = static_cast<std::size_t>(progress) + 1;
  return next < elements.size() && elements[next].role == ElementRole::Text ? elements[next].name : std::string();
}

}  // namespace

AccessSnapshot snapshot_of(const UiElements& elements, float scale, bool failure_screen) {
  AccessSnapshot s;
  s.scale = scale;
  s.failure_screen = failure_screen;
  for (const UiElement& e : elements) {
    if (e.role != ElementRole::DragArea) s.elements.push_back(e);
  }
  return s;
}

std::vector<AccessEvent> events_between(const AccessSnapshot* before, const AccessSnapshot& after, double now,
                                        AnnouncedProgress& progress) {
  std::vector<AccessEvent> events;
  const UiElements& now_shown = after.elements;
  const int bar = index_of_role(now_shown, ElementRole::ProgressBar);
  if (!before) {
    if (bar >= 0) progress = {now_shown[static_cast<std::size_t>(bar)].value, step_after_progress(now_shown, bar), now};
    return events;
  }
  const UiElements& shown = before->elements;
  const bool same = same_structure(shown, now_shown);
  if (!same) events.push_back({EVENT_OBJECT_REORDER, CHILDID_SELF});
  // Each element against itself in the frame before: at the same place when
  // nothing came or went, else the control with the same id (the primary
  // button turning unavailable as the running-application box appears).
  constexpr unsigned focus_bit = element_state::Focused;
  for (std::size_t i = 0; i < now_shown.size(); ++i) {
    const UiElement& e = now_shown[i];
    const UiElement* was = same ? &shown[i] : nullptr;
    for (std::size_t j = 0; !was && e.id != 0 && j < shown.size(); ++j) was = shown[j].id == e.id ? &shown[j] : nullptr;
    if (!was) continue;
    const LONG child = static_cast<LONG>(i + 1);
    if (was->name != e.name) events.push_back({EVENT_OBJECT_NAMECHANGE, child});
    if (was->value != e.value && e.role != ElementRole::ProgressBar) events.push_back({EVENT_OBJECT_VALUECHANGE, child});
    if ((was->states & ~focus_bit) != (e.states & ~focus_bit)) events.push_back({EVENT_OBJECT_STATECHANGE, child});
  }
  // The progress: a new value is told when 250 ms have passed since the last
  // one told, or when the step under the bar has changed.
  if (bar >= 0) {
    const std::string& value = now_shown[static_cast<std::size_t>(bar)].value;
    const std::string step = step_after_progress(now_shown, bar);
    const bool appeared = index_of_role(shown, ElementRole::ProgressBar) < 0;
    if (appeared) {
      progress = {value, step, now, false};
    } else if (value != progress.value) {
      if (now - progress.at >= PROGRESS_EVENT_INTERVAL || step != progress.step) {
        events.push_back({EVENT_OBJECT_VALUECHANGE, bar + 1});
        progress = {value, step, now, false};
      } else {
        progress.held_back = true;
      }
    } else {
      progress.held_back = false;
    }
  } else {
    progress.held_back = false;
  }
  const auto focused = [](const UiElements& elements) -> const UiElement* {
    for (const UiElement& e : elements) {
      if (e.states & element_state::Focused) return &e;
    }
    return nullptr;
  };
  const UiElement* was = focused(shown);
  const UiElement* is = focused(now_shown);
  if (is && (!was || was->id != is->id)) {
    events.push_back({EVENT_OBJECT_FOCUS, static_cast<LONG>(is - now_shown.data()) + 1});
  }
  const int alert = index_of_role(now_shown, ElementRole::Alert);
  if (alert >= 0 && index_of_role(shown, ElementRole::Alert) < 0) events.push_back({EVENT_SYSTEM_ALERT, alert + 1});
  if (after.failure_screen && !before->failure_screen) {
    // The failure's text is the last text of its screen.
    for (int i = static_cast<int>(now_shown.size()) - 1; i >= 0; --i) {
      if (now_shown[static_cast<std::size_t>(i)].role == ElementRole::Text) {
        events.push_back({EVENT_SYSTEM_ALERT, i + 1});
        break;
      }
    }
  }
  return events;
}

IAccessible* make_accessible(std::shared_ptr<AccessState> state) { return new WindowObject(std::move(state)); }

WindowAccessibility make_window_accessibility(HWND hwnd, RedrawHandle wake) {
  WindowAccessibility access;
  access.state = std::make_shared<AccessState>();
  access.state->hwnd = hwnd;
  access.state->wake = std::move(wake);
  const int length = GetWindowTextLengthW(hwnd);
  std::wstring title(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  title.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, title.data(), length + 1)));
  access.state->name = std::move(title);
  access.state->snapshot = std::make_shared<const AccessSnapshot>();  // no elements before the first frame
  return access;
}

std::optional<LRESULT> answer_get_object(WindowAccessibility& access, WPARAM wparam, LPARAM lparam) {
  if (static_cast<DWORD>(lparam) != static_cast<DWORD>(OBJID_CLIENT) || !access.state) return std::nullopt;
  const auto lresult = lresult_from_object();
  if (!lresult) return std::nullopt;
  // The object is handed out through COM, which this thread joins on the
  // first request (a window nobody reads never loads it).
  if (!access.object) {
    access.com = std::make_unique<ComScope>(COINIT_APARTMENTTHREADED);
    access.object = make_accessible(access.state);
  }
  const LRESULT answer = lresult(__uuidof(IAccessible), wparam, access.object);
  if (FAILED(static_cast<HRESULT>(answer))) return std::nullopt;
  return answer;
}

std::vector<ElementCommand> take_commands(WindowAccessibility& access) {
  if (!access.state) return {};
  const std::lock_guard<std::mutex> guard(access.state->lock);
  return std::exchange(access.state->commands, {});
}

std::optional<double> publish_frame(WindowAccessibility& access, const UiElements& elements, float scale,
                                    bool failure_screen, double now) {
  if (!access.state) return std::nullopt;
  auto snapshot = std::make_shared<const AccessSnapshot>(snapshot_of(elements, scale, failure_screen));
  const std::vector<AccessEvent> events = events_between(access.last.get(), *snapshot, now, access.progress);
  HWND hwnd = nullptr;
  {
    const std::lock_guard<std::mutex> guard(access.state->lock);
    if (!access.state->connected) return std::nullopt;
    access.state->snapshot = snapshot;
    hwnd = access.state->hwnd;
  }
  access.last = std::move(snapshot);
  for (const AccessEvent& e : events) NotifyWinEvent(e.event, hwnd, OBJID_CLIENT, e.child);
  if (!access.progress.held_back) return std::nullopt;
  return std::max(0.0, PROGRESS_EVENT_INTERVAL - (now - access.progress.at)) + 0.01;
}

void disconnect(WindowAccessibility& access) {
  if (!access.state) return;
  {
    const std::lock_guard<std::mutex> guard(access.state->lock);
    access.state->connected = false;
    access.state->snapshot.reset();
    access.state->commands.clear();
    access.state->wake = nullptr;
  }
  if (access.object) {
    // Remote clients' proxies fail from now on instead of reaching a window
    // that is gone; a client in this process keeps a reference that answers
    // CO_E_OBJNOTCONNECTED.
    CoDisconnectObject(access.object, 0);
    access.object->Release();
    access.object = nullptr;
  }
}

}  // namespace setup
