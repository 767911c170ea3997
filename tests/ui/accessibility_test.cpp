// The window's accessible object, called in the test's process as a client
// in another would call it.
#include "ui/access/accessibility.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <algorithm>
#include <string>
#include <type_traits>

#include "base/utf.h"

namespace setup {
namespace {

static_assert(!std::is_copy_constructible_v<WindowAccessibility> && !std::is_copy_assignable_v<WindowAccessibility>,
              "one owner releases the object, once");

UiElement text(std::string name, ImGuiID id) {
  return {ElementRole::Text, std::move(name), {}, element_state::ReadOnly, {}, {}, id};
}

UiElement control(ElementRole role, std::string name, ImGuiID id, unsigned states = 0, ImVec2 min = {},
                  ImVec2 max = {}, std::string value = {}) {
  // Focusable is always added, so the expected states of such an element must include
  // STATE_SYSTEM_FOCUSABLE.
  return {role, std::move(name), std::move(value), states | element_state::Focusable, min, max, id};
}

// Fixed id and name make the bar one element across frames. Unlike the controls it is neither
// focusable nor read-only here, as the test looks just at when its value is told.
UiElement bar(std::string value) { return {ElementRole::ProgressBar, "Installing\u2026", std::move(value), 0, {}, {}, 50}; }

using element_state::Checked;
using element_state::Focused;

// A value held back asks for a frame when it is due, so it is told even when
// nothing else changes meanwhile (a job waiting between two steps).
TEST(AccessEvents, HeldBackProgressAsksForAFrameWhenDue) {
  WindowAccessibility access;
  // A bare state is enough for publish_frame to work out what is due: no window and no accessible
  // object are made for this test.
  access.state = std::make_shared<AccessState>();
  const auto at = [](std::string value) { return UiElements{text("Installing\u2026", 30), bar(std::move(value))}; };
  EXPECT_FALSE(publish_frame(access, at("0 %"), 1.0f, 1, 1.0));
  EXPECT_FALSE(publish_frame(access, at("5 %"), 1.0f, 1, 1.3)) << "told at once";
  // The result is a delay in seconds from now, not a point in time. "5 %" was told at 1.3, so at
  // 1.4 a tenth of the 0.25 seconds has passed and 0.15 remain. An empty result means that no
  // value is waiting.
  const std::optional<double> due = publish_frame(access, at("45 %"), 1.0f, 1, 1.4);
  ASSERT_TRUE(due);
  EXPECT_NEAR(*due, 0.15, 0.02);
  EXPECT_FALSE(publish_frame(access, at("45 %"), 1.0f, 1, 1.4 + *due)) << "told then";
}

// The calls of IAccessible name a child by a VARIANT of type VT_I4. It owns no memory, so callers
// need no VariantClear.
VARIANT child(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// Any answer other than S_OK becomes "(none)", be it an unknown child or a disconnected object.
// Tests that care which one it was call get_accName themselves. The caller owns the returned BSTR,
// so it is freed once its text has been converted.
std::string name_of(IAccessible* object, LONG id) {
  BSTR name = nullptr;
  if (object->get_accName(child(id), &name) != S_OK) return "(none)";
  std::string result = utf8_from_utf16(std::wstring_view(name, SysStringLen(name)));
  SysFreeString(name);
  return result;
}

// "(none)" stands both for an element without a description and for a call that failed.
std::string description_of(IAccessible* object, LONG id) {
  BSTR text = nullptr;
  if (object->get_accDescription(child(id), &text) != S_OK) return "(none)";
  std::string result = utf8_from_utf16(std::wstring_view(text, SysStringLen(text)));
  SysFreeString(text);
  return result;
}

// The children as AccessibleChildren finds them: through the object's
// IEnumVARIANT, from the start, `skip` left out.
std::vector<LONG> children_of(IAccessible* object, ULONG skip = 0) {
  ComPtr<IEnumVARIANT> walk;
  if (FAILED(object->QueryInterface(__uuidof(IEnumVARIANT), walk.receive()))) return {};
  walk->Reset();
  walk->Skip(skip);
  // One call to Next fetches at most 32 children, and any beyond that would be missing from the
  // list. A test with a larger form needs a larger array.
  VARIANT got[32];
  // Starting at zero, the count leaves the list empty if Next fails without setting it.
  ULONG fetched = 0;
  walk->Next(32, got, &fetched);
  std::vector<LONG> ids;
  // An entry that is not a plain child id becomes -1, which equals no element's id, since those
  // are positive.
  for (ULONG i = 0; i < fetched; ++i) ids.push_back(got[i].vt == VT_I4 ? got[i].lVal : -1);
  return ids;
}

// Returns -1 if no child has the name. The children are enumerated anew on each call, so the
// answer follows the latest published frame.
LONG child_named(IAccessible* object, std::string_view name) {
  for (const LONG id : children_of(object)) {
    if (name_of(object, id) == name) return id;
  }
  return -1;
}

// Each test gets a real window, a first frame made from FORM and a client's reference to the
// accessible object. The object reads the state it shares with access, so a later publish shows
// through the same reference.
class AccessibleObject : public testing::Test {
 protected:
  void SetUp() override {
    // A window for the object to find its position on: the client area's
    // top-left corner at (100, 50), as a frameless popup has it.
    hwnd = CreateWindowExW(0, L"STATIC", L"Velmora DPS Meter by Orvik \u2014 Setup", WS_POPUP, 100, 50, 1290, 780,
                           nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    // The callback just counts, so a test can check that each accepted action woke the window.
    access = make_window_accessibility(hwnd, [this] { ++wakes; });
    publish(FORM);
    object = make_accessible(access.state);
  }
  void TearDown() override {
    object.reset();
    // Disconnecting comes before the window is destroyed, because the object uses the window to
    // find its position on the screen.
    disconnect(access);
    DestroyWindow(hwnd);
  }
  // The time moves on by a full second with each frame, well past the progress interval, so these
  // tests do not depend on it. The scale of 1.5 is what the pixel positions are calculated with.
  void publish(const UiElements& elements, std::size_t screen = 0) {
    publish_frame(access, elements, 1.5f, screen, now += 1.0);
  }
  // An id needed after its element is gone, or after disconnect, must be looked up beforehand:
  // afterwards this returns -1.
  LONG id(std::string_view name) { return child_named(object.get(), name); }

  // The drag area at index 0 is an element of the frame but no child of the object. Indices into
  // FORM are therefore one ahead of positions among the children: the field is FORM[2] but the
  // second child.
  const UiElements FORM = {
      {ElementRole::DragArea, "Velmora DPS Meter", {}, 0, {1, 1}, {299, 519}, 1},
      text("Install the DPS meter", 11),
      control(ElementRole::Field, "Install folder", 7, 0, {323, 226}, {728, 258}, "C:\\Games"),
      control(ElementRole::CheckBox, "Desktop shortcut", 8, Checked, {323, 281}, {467, 307}),
      control(ElementRole::Button, "Cancel", 10, element_state::Unavailable, {600, 466}, {700, 500}),
      control(ElementRole::Button, "Install", 9, element_state::Default | Focused, {708, 466}, {838, 500}),
  };
  HWND hwnd = nullptr;
  WindowAccessibility access;
  ComPtr<IAccessible> object;
  int wakes = 0;
  double now = 0;
};

TEST_F(AccessibleObject, AnswersFromTheSnapshotWithoutTheDragAreas) {
  LONG count = 0;
  ASSERT_EQ(object->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(name_of(object.get(), CHILDID_SELF), "Velmora DPS Meter by Orvik \u2014 Setup");
  const std::vector<LONG> children = children_of(object.get());
  // The rows follow the order of FORM without its drag area. The states are compared for equality,
  // so a state too many fails as much as one missing.
  const struct {
    const char* name;
    LONG role;
    LONG states;
  } rows[] = {
      {"Install the DPS meter", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY},
      {"Install folder", ROLE_SYSTEM_TEXT, STATE_SYSTEM_FOCUSABLE},
      {"Desktop shortcut", ROLE_SYSTEM_CHECKBUTTON, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_CHECKED},
      {"Cancel", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_UNAVAILABLE},
      {"Install", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_DEFAULT | STATE_SYSTEM_FOCUSED},
  };
  // This has to stop the test on a mismatch, since the loop uses each child's position as an index
  // into rows.
  ASSERT_EQ(children.size(), std::size(rows)) << "the children enumerated";
  for (std::size_t i = 0; i < children.size(); ++i) {
    const auto& row = rows[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(name_of(object.get(), children[i]), row.name) << "in reading order";
    VARIANT role, state;
    ASSERT_EQ(object->get_accRole(child(children[i]), &role), S_OK);
    ASSERT_EQ(object->get_accState(child(children[i]), &state), S_OK);
    EXPECT_EQ(role.lVal, row.role);
    EXPECT_EQ(state.lVal, row.states);
  }
  EXPECT_EQ(children_of(object.get(), 3), (std::vector<LONG>{children[3], children[4]})) << "skipping three";
  VARIANT role;
  ASSERT_EQ(object->get_accRole(child(CHILDID_SELF), &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_DIALOG);
  BSTR value = nullptr;
  ASSERT_EQ(object->get_accValue(child(id("Install folder")), &value), S_OK);
  EXPECT_EQ(std::wstring(value), L"C:\\Games");
  SysFreeString(value);
  VARIANT focus;
  ASSERT_EQ(object->get_accFocus(&focus), S_OK);
  EXPECT_EQ(focus.lVal, id("Install"));
  // Child ids are derived from the elements' ids, so no constant is certain to be unused. With
  // five children the search ends at 6 at the latest.
  LONG unknown = 1;
  while (std::find(children.begin(), children.end(), unknown) != children.end()) ++unknown;
  EXPECT_EQ(object->get_accName(child(unknown), &value), E_INVALIDARG) << "no child of that id";
}

// A child keeps its id when the elements before it change; one that went
// answers nothing, so an event told for it is never read as another.
TEST_F(AccessibleObject, ChildIdsStayWithTheirElements) {
  const LONG install = id("Install"), heading = id("Install the DPS meter");
  UiElements with_box = FORM;
  // Inserted before Cancel, the alert moves Install from index 5 to index 6 in the list.
  with_box.insert(with_box.begin() + 4, {ElementRole::Alert, "Velmora DPS Meter is running.", {}, 0, {}, {}, 20});
  publish(with_box);
  EXPECT_EQ(id("Install"), install);
  EXPECT_EQ(name_of(object.get(), install), "Install");
  // Another screen with neither of the two elements. The ids remembered above must now be refused,
  // though the object is still connected.
  publish({text("Done", 40), control(ElementRole::Button, "Done", 42, Focused)}, 2);
  EXPECT_EQ(name_of(object.get(), install), "(none)");
  EXPECT_EQ(name_of(object.get(), heading), "(none)");
  LONG x, y, w, h;
  EXPECT_EQ(object->accLocation(&x, &y, &w, &h, child(install)), E_INVALIDARG);
}

TEST_F(AccessibleObject, TheDescriptionIsTheElements) {
  EXPECT_EQ(description_of(object.get(), id("Install folder")), "(none)");
  UiElements refused = FORM;
  // Index 2 is the folder field here, as the drag area comes first.
  refused[2].description = "Not a full path";
  publish(refused);
  EXPECT_EQ(description_of(object.get(), id("Install folder")), "Not a full path");
  EXPECT_EQ(description_of(object.get(), CHILDID_SELF), "(none)");
}

// Points times the scale, from the client area's position on the screen.
TEST_F(AccessibleObject, LocationsAndHitTestsAreInScreenPixelsAtTheScale) {
  LONG x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(object->accLocation(&x, &y, &w, &h, child(id("Install"))), S_OK);
  EXPECT_EQ(x, 100 + 1062);  // 708 points at 1.5
  EXPECT_EQ(y, 50 + 699);
  // Width and height are scaled but not shifted by the window's position: (838 - 708) * 1.5 = 195
  // and (500 - 466) * 1.5 = 51.
  EXPECT_EQ(w, 195);
  EXPECT_EQ(h, 51);
  VARIANT hit;
  ASSERT_EQ(object->accHitTest(100 + 1062 + 10, 50 + 699 + 10, &hit), S_OK);
  EXPECT_EQ(hit.lVal, id("Install"));
  // Five pixels into the client area is about 3.3 points, inside the drag area that starts at 1.
  // The window itself answers for it.
  ASSERT_EQ(object->accHitTest(100 + 5, 50 + 5, &hit), S_OK);
  EXPECT_EQ(hit.lVal, CHILDID_SELF) << "the banner is no element";
  EXPECT_EQ(object->accHitTest(20, 20, &hit), S_FALSE) << "outside the window";
  VARIANT next;
  ASSERT_EQ(object->accNavigate(NAVDIR_NEXT, child(id("Install folder")), &next), S_OK);
  EXPECT_EQ(next.lVal, id("Desktop shortcut"));
  ASSERT_EQ(object->accNavigate(NAVDIR_LEFT, child(id("Install")), &next), S_OK);
  EXPECT_EQ(next.lVal, id("Cancel")) << "Cancel is left of Install";
  // The first child is the heading, since the drag area before it in FORM is left out of
  // navigation too.
  ASSERT_EQ(object->accNavigate(NAVDIR_FIRSTCHILD, child(CHILDID_SELF), &next), S_OK);
  EXPECT_EQ(next.lVal, id("Install the DPS meter"));
}

// Actions are queued for the next frame, never carried out in the call.
TEST_F(AccessibleObject, ActionsAreQueuedForTheNextFrame) {
  EXPECT_EQ(object->accDoDefaultAction(child(id("Install"))), S_OK);
  EXPECT_EQ(object->accDoDefaultAction(child(id("Cancel"))), DISP_E_MEMBERNOTFOUND) << "unavailable";
  EXPECT_EQ(object->accDoDefaultAction(child(id("Install the DPS meter"))), DISP_E_MEMBERNOTFOUND)
      << "a text has no action";
  EXPECT_EQ(object->accSelect(SELFLAG_TAKEFOCUS, child(id("Desktop shortcut"))), S_OK);
  // The caller keeps ownership of the string and frees it right after the call. The queued command
  // must hold a copy of its own, which is read further down.
  BSTR folder = SysAllocString(L"D:\\Meter");
  EXPECT_EQ(object->put_accValue(child(id("Install folder")), folder), S_OK);
  SysFreeString(folder);
  // Five actions were asked for and two refused. Refused ones neither wake the window nor appear
  // in the queue.
  EXPECT_EQ(wakes, 3);
  const std::vector<ElementCommand> commands = take_commands(access);
  ASSERT_EQ(commands.size(), 3u);
  // Commands carry the element's own id from FORM, 9 for Install, not the child id that the client
  // passed in.
  EXPECT_EQ(commands[0].id, 9u);
  EXPECT_EQ(commands[0].kind, ElementCommandKind::Press);
  EXPECT_EQ(commands[1].id, 8u);
  EXPECT_EQ(commands[1].kind, ElementCommandKind::Focus);
  EXPECT_EQ(commands[2].kind, ElementCommandKind::SetValue);
  EXPECT_EQ(commands[2].value, "D:\\Meter");
  // Taking the commands empties the queue, so a second frame does not carry them out again.
  EXPECT_TRUE(take_commands(access).empty());
}

TEST_F(AccessibleObject, FailsWithoutCrashingOnceTheWindowIsGone) {
  // Looked up while still connected, because the object lists no children afterwards.
  const LONG install = id("Install");
  disconnect(access);
  disconnect(access);  // again, as the window's end and its owner's both do
  LONG count = 0;
  // The client's reference keeps the object alive after the window's end, so it must go on
  // answering calls, with an error instead of old data.
  EXPECT_EQ(object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  BSTR name = nullptr;
  EXPECT_EQ(object->get_accName(child(CHILDID_SELF), &name), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(object->accDoDefaultAction(child(install)), CO_E_OBJNOTCONNECTED);
  LONG x, y, w, h;
  EXPECT_EQ(object->accLocation(&x, &y, &w, &h, child(install)), CO_E_OBJNOTCONNECTED);
  EXPECT_TRUE(children_of(object.get()).empty());
  EXPECT_TRUE(take_commands(access).empty());
  // A request that arrives after disconnect must be declined without making a new object, as the
  // two checks below confirm.
  EXPECT_FALSE(answer_get_object(access, 0, static_cast<LPARAM>(OBJID_CLIENT))) << "a late WM_GETOBJECT";
  EXPECT_FALSE(access.object) << "no object made that nobody disconnects";
  EXPECT_FALSE(access.com);
}

}  // namespace
}  // namespace setup
