/*
 * Answers MSAA calls about the window's client area from an immutable snapshot that each frame
 * replaces, and turns the differences between frames into WinEvents. Data flows two ways through
 * the shared AccessState, under its lock: publish_frame puts a snapshot in for WindowObject to
 * read, and WindowObject queues commands that take_commands hands to the next frame. The state is
 * made first by make_window_accessibility; the COM object comes later, when answer_get_object gets
 * its first request for the client area. After disconnect, the state yields no snapshot, and the
 * methods that need one return CO_E_OBJNOTCONNECTED.
 */
#include "ui/access/accessibility.h"

#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/utf.h"
#include "sys/system_dlls.h"

namespace setup {

namespace {

// oleacc.dll is not a KnownDLL: its functions are taken from System32.
using LresultFromObjectFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using AccessibleObjectFromWindowFn = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);

// The lookup runs once, at the first call, and its result is kept for the life of the process. A
// null is kept too, so the caller tests for it.
LresultFromObjectFn lresult_from_object() {
  static const auto fn = system_function<LresultFromObjectFn>(L"oleacc.dll", "LresultFromObject");
  return fn;
}

AccessibleObjectFromWindowFn accessible_object_from_window() {
  static const auto fn = system_function<AccessibleObjectFromWindowFn>(L"oleacc.dll", "AccessibleObjectFromWindow");
  return fn;
}

// A role outside the listed ones falls through the switch to the plain client role. There is no
// default label, so a compiler can warn when a new ElementRole has no case here.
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

// Translates bit by bit, since the model's flags and MSAA's have separate numbering. Focusable and
// Checked together give STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_CHECKED; a flag without a line here
// is dropped.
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

// An unknown direction comes back as nullopt, which accNavigate turns into E_INVALIDARG. That
// differs from a known direction with nothing there, which is S_FALSE.
std::optional<AccessDirection> direction_of(LONG navdir) {
  switch (navdir) {
    case NAVDIR_UP: return AccessDirection::Up;
    case NAVDIR_DOWN: return AccessDirection::Down;
    case NAVDIR_LEFT: return AccessDirection::Left;
    case NAVDIR_RIGHT: return AccessDirection::Right;
    case NAVDIR_NEXT: return AccessDirection::Next;
    case NAVDIR_PREVIOUS: return AccessDirection::Previous;
    case NAVDIR_FIRSTCHILD: return AccessDirection::FirstChild;
    case NAVDIR_LASTCHILD: return AccessDirection::LastChild;
    default: return std::nullopt;
  }
}

// The length is passed along, so the text may hold null characters. Empty text gives an allocated
// BSTR of length 0, so null means that memory ran out. Whoever receives the BSTR frees it.
BSTR bstr_from_utf8(std::string_view text) {
  const std::wstring wide = utf16_from_utf8(text);
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// Empty text counts as no text: S_FALSE with a null BSTR. get_accValue goes round this helper
// because an empty value has to stay distinct from a missing one.
HRESULT answer_text(std::string_view text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = bstr_from_utf8(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// VariantInit overwrites without freeing, which suits an out parameter whose old content is
// undefined. Calling this on a VARIANT that owns a string or an object would leak it.
void set_child(VARIANT* v, LONG child) {
  VariantInit(v);
  v->vt = VT_I4;
  v->lVal = child;
}

// The type is tested first because lVal shares its storage with the VARIANT's other members and
// means nothing under another type.
bool is_self(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The pointer leads into the snapshot, so the caller must hold the snapshot for as long as it uses
// the element. Null stands for a wrong type or an unknown id; callers deal with CHILDID_SELF
// themselves.
const UiElement* element_of(const AccessSnapshot& s, const VARIANT& child) {
  if (child.vt != VT_I4) return nullptr;
  const AccessNode* node = node_of(s, static_cast<ChildId>(child.lVal));
  return node ? &node->element : nullptr;
}

// A walk over the children of one snapshot, for IEnumVARIANT: the list is
// taken at the first step after a reset, so one AccessibleChildren call
// (reset, skip, next) reads one frame.
struct ChildWalk {
  std::vector<ChildId> children;
  std::size_t at = 0;
  // Kept apart from children.empty(), so that a frame without elements also counts as taken and is
  // not read again at each step.
  bool taken = false;

  void take(const AccessSnapshot& s) {
    children.clear();
    for (const AccessNode& n : s.nodes) children.push_back(n.child);
    taken = true;
  }
  // Hands out up to count ids and moves on by as many. With 5 children, at 3 and a count of 4, it
  // writes two, sets fetched to 2, leaves at on 5 and returns S_FALSE. The fetched pointer may be
  // null.
  HRESULT next(ULONG count, VARIANT* out, ULONG* fetched) {
    if (!out) return E_POINTER;
    ULONG got = 0;
    for (; got < count && at < children.size(); ++got, ++at) set_child(&out[got], children[at]);
    if (fetched) *fetched = got;
    return got == count ? S_OK : S_FALSE;
  }
  // Stops at the end instead of running past it: with 5 children, at 3 and a count of 4, left is
  // 2, at becomes 5 and the answer is S_FALSE.
  HRESULT skip(ULONG count) {
    const std::size_t left = children.size() - std::min(at, children.size());
    at += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
};

// The copy of a walk that IEnumVARIANT::Clone hands out.
class ChildEnumerator final : public IEnumVARIANT {
 public:
  explicit ChildEnumerator(ChildWalk walk) : walk_(std::move(walk)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == __uuidof(IEnumVARIANT)) {
      *out = static_cast<IEnumVARIANT*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The count is copied to a local because the member is gone once the object has deleted itself.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override {
    return walk_.next(count, out, fetched);
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return walk_.skip(count); }
  // Goes back to the start of the same list. WindowObject::Reset instead drops its list, so that
  // its next step reads the current frame.
  HRESULT STDMETHODCALLTYPE Reset() override {
    walk_.at = 0;
    return S_OK;
  }
  // The copy carries on from the same position, and its initial reference belongs to the caller.
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    *out = new ChildEnumerator(walk_);
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{1};
  ChildWalk walk_;
};

// The client area's object. Every answer comes from the snapshot that was
// current when the call began; a command is queued and the window woken.
class WindowObject final : public IAccessible, public IEnumVARIANT {
 public:
  explicit WindowObject(std::shared_ptr<AccessState> state) : state_(std::move(state)) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // Both bases derive from IUnknown, so the object holds two such pointers. COM tells objects
    // apart by their IUnknown pointer, so that request must give the same one each time; here it
    // is the one by way of IAccessible.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
    } else if (iid == __uuidof(IEnumVARIANT)) {
      *out = static_cast<IEnumVARIANT*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  // This one override serves both bases, so references taken through either interface share a
  // count.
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

  // IEnumVARIANT: the children's ids, which are no positions.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* out, ULONG* fetched) override {
    // The snapshot is asked for even when the walk already has its list, so that a walk begun
    // before disconnect fails afterwards. It is fetched before walk_lock_ is taken, which keeps
    // the two locks from being held together.
    const auto s = snapshot();
    if (!s) return CO_E_OBJNOTCONNECTED;
    const std::lock_guard<std::mutex> guard(walk_lock_);
    if (!walk_.taken) walk_.take(*s);
    return walk_.next(count, out, fetched);
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    const auto s = snapshot();
    if (!s) return CO_E_OBJNOTCONNECTED;
    const std::lock_guard<std::mutex> guard(walk_lock_);
    if (!walk_.taken) walk_.take(*s);
    return walk_.skip(count);
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    const std::lock_guard<std::mutex> guard(walk_lock_);
    // Clears the list, the position and the taken flag together. take() does not touch the
    // position, so keeping it here would start the new list in the middle.
    walk_ = {};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    const auto s = snapshot();
    if (!s) return CO_E_OBJNOTCONNECTED;
    const std::lock_guard<std::mutex> guard(walk_lock_);
    // A walk not yet begun takes its list now, so the original and its clone go over the same
    // children.
    if (!walk_.taken) walk_.take(*s);
    *out = new ChildEnumerator(walk_);
    return S_OK;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    const auto from_window = accessible_object_from_window();
    HWND hwnd = nullptr;
    if (!snapshot(hwnd)) return CO_E_OBJNOTCONNECTED;
    if (!from_window) return S_FALSE;
    // The parent of a client area is the system's own object for the window, asked for by
    // OBJID_WINDOW. Without the oleacc function the answer above is S_FALSE and a null parent.
    return from_window(hwnd, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch, reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    const auto s = snapshot();
    if (!s) return CO_E_OBJNOTCONNECTED;
    *count = static_cast<LONG>(s->nodes.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const auto s = snapshot();
    if (!s) return CO_E_OBJNOTCONNECTED;
    if (is_self(child)) {
      // The caller gets a reference of its own and releases it.
      AddRef();
      *out = static_cast<IAccessible*>(this);
      return S_OK;
    }
    // The elements are simple children: the parent answers for them.
    return element_of(*s, child) ? S_FALSE : E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    return with_element(child, [&](const UiElement* e) {
      // window_name() takes the state's lock, which is not recursive. This works because
      // with_element has let go of it before it calls the lambda.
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
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return with_element(child, [&](const UiElement* e) { return e ? answer_text(e->description, out) : S_FALSE; });
  }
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
    if (is_self(child)) {
      LONG bits = STATE_SYSTEM_FOCUSABLE;
      // The window itself has the focus only when it is in the foreground and no element is
      // focused, the same rule as in get_accFocus.
      if (GetForegroundWindow() == hwnd && !focused_node(*s)) bits |= STATE_SYSTEM_FOCUSED;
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
    if (const AccessNode* focused = focused_node(*s)) {
      set_child(focus, focused->child);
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
      // The text names what a press would do next, so a checked box says "Uncheck".
      // accDoDefaultAction queues the same Press command either way.
      if (e->role == ElementRole::CheckBox) {
        return answer_text((e->states & element_state::Checked) ? "Uncheck" : "Check", action);
      }
      return answer_text("Press", action);
    });
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return with_element(child, [&](const UiElement* e) -> HRESULT {
      if (!e) return S_FALSE;
      // Only the focus bit is looked at: other selection flags alone get S_FALSE, and together
      // with it they are ignored. S_OK below means that the request was queued, not that the focus
      // has moved.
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
    if (is_self(child)) {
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
    // Edges are rounded and sizes taken from the rounded edges, so neighbours that share an edge
    // meet exactly. At scale 1.5 an element from 3 to 6 points has its edges at pixels 5 and 9,
    // width 4; rounding its size of 4.5 to 5 would run one pixel into the next element.
    const auto px = [&](float points) { return static_cast<LONG>(std::lround(points * s->scale)); };
    *left = origin.x + px(e->min.x);
    *top = origin.y + px(e->min.y);
    *width = px(e->max.x) - px(e->min.x);
    *height = px(e->max.y) - px(e->min.y);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG navdir, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    VariantInit(end);
    const auto s = snapshot();
    if (!s) return CO_E_OBJNOTCONNECTED;
    if (!is_self(start) && !element_of(*s, start)) return E_INVALIDARG;
    const std::optional<AccessDirection> direction = direction_of(navdir);
    if (!direction) return E_INVALIDARG;
    // Reading lVal is sound here, since both checks above accept only VT_I4.
    const std::optional<ChildId> to = navigate(*s, static_cast<ChildId>(start.lVal), *direction);
    if (!to) return S_FALSE;
    set_child(end, *to);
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
    // The reverse of accLocation: screen pixels become client pixels, then points. At scale 1.5,
    // client pixel 150 is point 100. A spot inside the client area but on no element answers with
    // the window itself.
    const ImVec2 points(static_cast<float>(p.x) / s->scale, static_cast<float>(p.y) / s->scale);
    set_child(hit, element_at(*s, points).value_or(CHILDID_SELF));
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
      // A null BSTR is a valid empty string in COM, so it sets an empty value. The text is
      // converted into a string the command owns, because the caller may free the BSTR once the
      // call returns.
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
    // The lock covers only the copying of the pointer. The caller's share keeps the snapshot alive
    // even when the window thread publishes the next one meanwhile. hwnd is written only on
    // success.
    const std::lock_guard<std::mutex> guard(state_->lock);
    if (!state_->connected || !state_->snapshot) return nullptr;
    hwnd = state_->hwnd;
    return state_->snapshot;
  }
  std::wstring window_name() {
    const std::lock_guard<std::mutex> guard(state_->lock);
    return state_->name;
  }
  // Calls answer(element) with the child's element, or null for the window
  // itself; fails for a child that is not there.
  template <class Answer>
  HRESULT with_element(const VARIANT& child, Answer answer) {
    // This local keeps the snapshot, and with it the element, alive while the answer runs; an
    // answer must not store the pointer. No lock is held by then, so it may call queue().
    const auto s = snapshot();
    if (!s) return CO_E_OBJNOTCONNECTED;
    if (is_self(child)) return answer(nullptr);
    const UiElement* e = element_of(*s, child);
    return e ? answer(e) : E_INVALIDARG;
  }
  HRESULT no_text(const VARIANT& child, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return with_element(child, [](const UiElement*) { return S_FALSE; });
  }
  void queue(ElementCommand command) {
    // wake is copied under the lock and called after it, so whatever it runs may take the lock
    // itself. It is empty after disconnect, hence the test.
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
  // Guards walk_ alone, since clients in this process may call from several threads; the shared
  // state has its own lock.
  std::mutex walk_lock_;
  ChildWalk walk_;
};

}  // namespace

DWORD win_event_of(AccessChangeKind kind) {
  switch (kind) {
    case AccessChangeKind::Reordered: return EVENT_OBJECT_REORDER;
    case AccessChangeKind::Focused: return EVENT_OBJECT_FOCUS;
    case AccessChangeKind::NameChanged: return EVENT_OBJECT_NAMECHANGE;
    case AccessChangeKind::ValueChanged: return EVENT_OBJECT_VALUECHANGE;
    case AccessChangeKind::StateChanged: return EVENT_OBJECT_STATECHANGE;
    case AccessChangeKind::DescriptionChanged: return EVENT_OBJECT_DESCRIPTIONCHANGE;
    case AccessChangeKind::Alerted: return EVENT_SYSTEM_ALERT;
  }
  return 0;
}

ComPtr<IAccessible> make_accessible(std::shared_ptr<AccessState> state) {
  ComPtr<IAccessible> object;
  // The count starts at 1, QueryInterface raises it to 2 and Release brings it back to 1, held by
  // the returned pointer.
  auto* made = new WindowObject(std::move(state));
  made->QueryInterface(__uuidof(IAccessible), object.receive());
  made->Release();  // the one reference left is the owner's
  return object;
}

WindowAccessibility make_window_accessibility(HWND hwnd, RedrawHandle wake) {
  WindowAccessibility access;
  access.state = std::make_shared<AccessState>();
  access.state->hwnd = hwnd;
  access.state->wake = std::move(wake);
  const int length = GetWindowTextLengthW(hwnd);
  // The length leaves out the terminator, so the buffer has one more: a title of 5 characters gets
  // 6, and the resize to the 5 copied drops the terminator again. A window without a title ends up
  // with an empty name.
  std::wstring title(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  title.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, title.data(), length + 1)));
  access.state->name = std::move(title);
  // A null pointer here would not do: snapshot() takes it for a closed window and calls would fail
  // with CO_E_OBJNOTCONNECTED.
  access.state->snapshot = std::make_shared<const AccessSnapshot>();  // no elements before the first frame
  return access;
}

std::optional<LRESULT> answer_get_object(WindowAccessibility& access, WPARAM wparam, LPARAM lparam) {
  // Object ids are negative 32-bit numbers, and in a 64-bit process lparam may arrive with or
  // without sign extension. Comparing the low 32 bits matches both.
  if (static_cast<DWORD>(lparam) != static_cast<DWORD>(OBJID_CLIENT) || !access.state) return std::nullopt;
  {
    // A request after the window is gone would make an object nobody
    // disconnects, and join COM again.
    const std::lock_guard<std::mutex> guard(access.state->lock);
    if (!access.state->connected) return std::nullopt;
  }
  const auto lresult = lresult_from_object();
  if (!lresult) return std::nullopt;
  // The object is handed out through COM, which this thread joins on the
  // first request (a window nobody reads never loads it).
  if (!access.object) {
    access.com = std::make_unique<ComScope>(COINIT_APARTMENTTHREADED);
    access.object = make_accessible(access.state);
  }
  const LRESULT answer = lresult(__uuidof(IAccessible), wparam, access.object.get());
  // LresultFromObject returns either a positive result for the message or a failed HRESULT in the
  // same value. A failure must not reach the client as an answer.
  if (FAILED(static_cast<HRESULT>(answer))) return std::nullopt;
  return answer;
}

std::vector<ElementCommand> take_commands(WindowAccessibility& access) {
  if (!access.state) return {};
  const std::lock_guard<std::mutex> guard(access.state->lock);
  // Copying and emptying happen under one lock, so a command queued meanwhile lands either in this
  // batch or in the next, not in both.
  return std::exchange(access.state->commands, {});
}

std::optional<double> publish_frame(WindowAccessibility& access, const UiElements& elements, float scale,
                                    std::size_t screen, double now) {
  if (!access.state) return std::nullopt;
  // Built before the lock is taken, so clients wait only for the pointer swap below, not for the
  // copying of the elements.
  auto snapshot = std::make_shared<const AccessSnapshot>(snapshot_of(elements, scale, screen));
  // On the first frame there is no last snapshot and a null goes in. access.last and
  // access.progress belong to the window thread and need no lock.
  const std::vector<AccessChange> changes = changes_between(access.last.get(), *snapshot, now, access.progress);
  HWND hwnd = nullptr;
  {
    const std::lock_guard<std::mutex> guard(access.state->lock);
    if (!access.state->connected) return std::nullopt;
    access.state->snapshot = snapshot;
    hwnd = access.state->hwnd;
  }
  access.last = std::move(snapshot);
  // An event hook may run inside this call and ask the object at once, which takes the state's
  // lock; raising events while holding it would deadlock.
  for (const AccessChange& c : changes) NotifyWinEvent(win_event_of(c.kind), hwnd, OBJID_CLIENT, c.child);
  if (!access.progress.held_back) return std::nullopt;
  // The rest of the interval since the last announced progress. If the interval were 1 s and 0.4 s
  // had passed, this gives 0.61. The max keeps an overdue value from going negative, and the extra
  // hundredth puts the next frame past the end of the interval.
  return std::max(0.0, PROGRESS_EVENT_INTERVAL - (now - access.progress.at)) + 0.01;
}

void disconnect(WindowAccessibility& access) {
  if (!access.state) return;
  {
    const std::lock_guard<std::mutex> guard(access.state->lock);
    // The state is closed before COM is told, so a call that arrives in between already finds no
    // snapshot. A call that fetched its snapshot earlier finishes with that one.
    access.state->connected = false;
    access.state->snapshot.reset();
    access.state->commands.clear();
    access.state->wake = nullptr;
  }
  if (access.object) {
    // Remote clients' proxies fail from now on instead of reaching a window
    // that is gone; a client in this process keeps a reference that answers
    // CO_E_OBJNOTCONNECTED.
    CoDisconnectObject(access.object.get(), 0);
    access.object.reset();
  }
}

}  // namespace setup
