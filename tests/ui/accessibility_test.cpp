// The window's accessible object, called in the test's process as a client
// in another would call it, and the events derived from two frames' elements.
#include "ui/access/accessibility.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <string>

#include "base/utf.h"

namespace setup {
namespace {

UiElement text(std::string name) { return {ElementRole::Text, std::move(name), {}, element_state::ReadOnly, {}, {}, 0}; }

UiElement control(ElementRole role, std::string name, ImGuiID id, unsigned states = 0, ImVec2 min = {},
                  ImVec2 max = {}, std::string value = {}) {
  return {role, std::move(name), std::move(value), states | element_state::Focusable, min, max, id};
}

UiElement bar(std::string value) { return {ElementRole::ProgressBar, {}, std::move(value), 0, {}, {}, 0}; }

AccessSnapshot shot(UiElements elements, bool failure = false) { return snapshot_of(elements, 1.0f, failure); }

std::vector<AccessEvent> between(const AccessSnapshot& a, const AccessSnapshot& b, double now = 1.0) {
  AnnouncedProgress progress;
  return events_between(&a, b, now, progress);
}

bool has(const std::vector<AccessEvent>& events, DWORD event, LONG child) {
  return std::find(events.begin(), events.end(), AccessEvent{event, child}) != events.end();
}

using element_state::Checked;
using element_state::Focused;

TEST(AccessEvents, FollowWhatChangedBetweenTwoFrames) {
  const UiElements form = {text("Install the DPS meter"), control(ElementRole::Field, "Install folder", 7, 0, {}, {}, "C:\\a"),
                           control(ElementRole::CheckBox, "Desktop shortcut", 8, Checked),
                           control(ElementRole::Button, "Install", 9)};
  struct Case {
    const char* what;
    UiElements after;
    bool failure;
    std::vector<AccessEvent> want;
  };
  UiElements typed = form, unticked = form, focused = form, refocused = form, renamed = form, running = form;
  typed[1].value = "C:\\ab";
  unticked[2].states &= ~Checked;
  focused[1].states |= Focused;
  refocused[3].states |= Focused;
  renamed[0].name = "Update to version 2.9.1";
  running[3].states |= element_state::Unavailable;
  running.push_back({ElementRole::Alert, "Velmora DPS Meter is running.", {}, 0, {}, {}, 0});
  running.push_back(control(ElementRole::Button, "Close the program", 10));
  const Case cases[] = {
      {"nothing", form, false, {}},
      {"typing", typed, false, {{EVENT_OBJECT_VALUECHANGE, 2}}},
      {"unticked", unticked, false, {{EVENT_OBJECT_STATECHANGE, 3}}},
      {"focus, no state change for it", focused, false, {{EVENT_OBJECT_FOCUS, 2}}},
      {"renamed", renamed, false, {{EVENT_OBJECT_NAMECHANGE, 1}}},
      {"running box",
       running,
       false,
       {{EVENT_OBJECT_REORDER, CHILDID_SELF}, {EVENT_OBJECT_STATECHANGE, 4}, {EVENT_SYSTEM_ALERT, 5}}},
      {"failure screen", {text("Something went wrong: disk full"), control(ElementRole::Button, "Close", 11)}, true,
       {{EVENT_OBJECT_REORDER, CHILDID_SELF}, {EVENT_SYSTEM_ALERT, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(between(shot(form), shot(c.after, c.failure)), c.want);
  }
  // The focus moving on from one control to the next.
  EXPECT_EQ(between(shot(focused), shot(refocused)), (std::vector<AccessEvent>{{EVENT_OBJECT_FOCUS, 4}}));
  // A new screen that puts the focus on its button.
  UiElements finished = {text("Done"), control(ElementRole::Button, "Done", 12, Focused)};
  EXPECT_EQ(between(shot(form), shot(finished)),
            (std::vector<AccessEvent>{{EVENT_OBJECT_REORDER, CHILDID_SELF}, {EVENT_OBJECT_FOCUS, 2}}));
}

// The progress bar's value at most every 250 ms, and at once with a new step;
// a value held back is due when its interval is over.
TEST(AccessEvents, ProgressIsToldAtMostEveryQuarterSecondAndAtEachStep) {
  AnnouncedProgress progress;
  const auto frame = [](std::string value, std::string step) {
    return shot({text("Installing\u2026"), bar(std::move(value)), text(std::move(step))});
  };
  const AccessSnapshot form = shot({text("Install the DPS meter")});
  AccessSnapshot last = frame("0 %", "Copying files");
  EXPECT_FALSE(has(events_between(&form, last, 10.0, progress), EVENT_OBJECT_VALUECHANGE, 2)) << "new screen";
  struct Step {
    double at;
    const char* value;
    const char* step;
    bool told;
  };
  const Step steps[] = {
      {10.10, "5 %", "Copying files", false},         // 100 ms after the screen came
      {10.20, "5 %", "Copying files", false},         // the same value
      {10.26, "5 %", "Copying files", true},          // held back, now due
      {10.30, "45 %", "Copying files", false},
      {10.35, "70 %", "Creating shortcuts", true},    // a new step
      {10.40, "90 %", "Registering with Windows", true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    const AccessSnapshot next = frame(s.value, s.step);
    EXPECT_EQ(has(events_between(&last, next, s.at, progress), EVENT_OBJECT_VALUECHANGE, 2), s.told);
    EXPECT_EQ(progress.held_back, !s.told && std::string(s.value) != progress.value);
    last = next;
  }
}

// A value held back asks for a frame when it is due, so it is told even when
// nothing else changes meanwhile (a job waiting between two steps).
TEST(AccessEvents, HeldBackProgressAsksForAFrameWhenDue) {
  WindowAccessibility access;
  access.state = std::make_shared<AccessState>();
  const auto at = [](std::string value) { return UiElements{text("Installing\u2026"), bar(std::move(value))}; };
  EXPECT_FALSE(publish_frame(access, at("0 %"), 1.0f, false, 1.0));
  EXPECT_FALSE(publish_frame(access, at("5 %"), 1.0f, false, 1.3)) << "told at once";
  const std::optional<double> due = publish_frame(access, at("45 %"), 1.0f, false, 1.4);
  ASSERT_TRUE(due);
  EXPECT_NEAR(*due, 0.15, 0.02);
  EXPECT_FALSE(publish_frame(access, at("45 %"), 1.0f, false, 1.4 + *due)) << "told then";
}

VARIANT child(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::string name_of(IAccessible* object, LONG id) {
  BSTR name = nullptr;
  if (object->get_accName(child(id), &name) != S_OK) return "(none)";
  std::string result = utf8_from_utf16(std::wstring_view(name, SysStringLen(name)));
  SysFreeString(name);
  return result;
}

class AccessibleObject : public testing::Test {
 protected:
  void SetUp() override {
    // A window for the object to find its position on: the client area's
    // top-left corner at (100, 50), as a frameless popup has it.
    hwnd = CreateWindowExW(0, L"STATIC", L"Velmora DPS Meter by Orvik \u2014 Setup", WS_POPUP, 100, 50, 1290, 780,
                           nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    access = make_window_accessibility(hwnd, [this] { ++wakes; });
    UiElements elements = {
        {ElementRole::DragArea, "Velmora DPS Meter", {}, 0, {1, 1}, {299, 519}, 1},
        text("Install the DPS meter"),
        control(ElementRole::Field, "Install folder", 7, 0, {323, 226}, {728, 258}, "C:\\Games"),
        control(ElementRole::CheckBox, "Desktop shortcut", 8, Checked, {323, 281}, {467, 307}),
        control(ElementRole::Button, "Cancel", 10, element_state::Unavailable, {600, 466}, {700, 500}),
        control(ElementRole::Button, "Install", 9, element_state::Default | Focused, {708, 466}, {838, 500}),
    };
    publish_frame(access, elements, 1.5f, false, 1.0);
    object = make_accessible(access.state);
  }
  void TearDown() override {
    if (object) object->Release();
    disconnect(access);
    DestroyWindow(hwnd);
  }

  HWND hwnd = nullptr;
  WindowAccessibility access;
  IAccessible* object = nullptr;
  int wakes = 0;
};

TEST_F(AccessibleObject, AnswersFromTheSnapshotWithoutTheDragAreas) {
  LONG count = 0;
  ASSERT_EQ(object->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(name_of(object, CHILDID_SELF), "Velmora DPS Meter by Orvik \u2014 Setup");
  const struct {
    LONG id;
    const char* name;
    LONG role;
    LONG states;
  } rows[] = {
      {1, "Install the DPS meter", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY},
      {2, "Install folder", ROLE_SYSTEM_TEXT, STATE_SYSTEM_FOCUSABLE},
      {3, "Desktop shortcut", ROLE_SYSTEM_CHECKBUTTON, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_CHECKED},
      {4, "Cancel", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_UNAVAILABLE},
      {5, "Install", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_DEFAULT | STATE_SYSTEM_FOCUSED},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(name_of(object, row.id), row.name);
    VARIANT role, state;
    ASSERT_EQ(object->get_accRole(child(row.id), &role), S_OK);
    ASSERT_EQ(object->get_accState(child(row.id), &state), S_OK);
    EXPECT_EQ(role.lVal, row.role);
    EXPECT_EQ(state.lVal, row.states);
  }
  VARIANT role;
  ASSERT_EQ(object->get_accRole(child(CHILDID_SELF), &role), S_OK);
  EXPECT_EQ(role.lVal, ROLE_SYSTEM_DIALOG);
  BSTR value = nullptr;
  ASSERT_EQ(object->get_accValue(child(2), &value), S_OK);
  EXPECT_EQ(std::wstring(value), L"C:\\Games");
  SysFreeString(value);
  VARIANT focus;
  ASSERT_EQ(object->get_accFocus(&focus), S_OK);
  EXPECT_EQ(focus.lVal, 5);
  EXPECT_EQ(object->get_accName(child(6), &value), E_INVALIDARG);
}

// Points times the scale, from the client area's position on the screen.
TEST_F(AccessibleObject, LocationsAndHitTestsAreInScreenPixelsAtTheScale) {
  LONG x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(object->accLocation(&x, &y, &w, &h, child(5)), S_OK);
  EXPECT_EQ(x, 100 + 1062);  // 708 points at 1.5
  EXPECT_EQ(y, 50 + 699);
  EXPECT_EQ(w, 195);
  EXPECT_EQ(h, 51);
  VARIANT hit;
  ASSERT_EQ(object->accHitTest(100 + 1062 + 10, 50 + 699 + 10, &hit), S_OK);
  EXPECT_EQ(hit.lVal, 5);
  ASSERT_EQ(object->accHitTest(100 + 5, 50 + 5, &hit), S_OK);
  EXPECT_EQ(hit.lVal, CHILDID_SELF) << "the banner is no element";
  EXPECT_EQ(object->accHitTest(20, 20, &hit), S_FALSE) << "outside the window";
  VARIANT next;
  ASSERT_EQ(object->accNavigate(NAVDIR_NEXT, child(2), &next), S_OK);
  EXPECT_EQ(next.lVal, 3);
  ASSERT_EQ(object->accNavigate(NAVDIR_LEFT, child(5), &next), S_OK);
  EXPECT_EQ(next.lVal, 4) << "Cancel is left of Install";
}

// The arrows of a screen reader's object navigation go to the neighbour
// straight that way, and where there is none on as the form reads, never
// across into the banner.
TEST_F(AccessibleObject, NavigationGoesStraightOrOnAlongTheReading) {
  // The install form as the window lays it out (points), after the banner's texts.
  const UiElements form = {
      {ElementRole::Text, "Velmora DPS Meter", {}, 0, {19, 457}, {181, 481}, 0},           // 1
      {ElementRole::Text, "by Orvik", {}, 0, {187, 464}, {227, 478}, 0},                   // 2
      {ElementRole::Text, "v2.9.1", {}, 0, {19, 490.5f}, {45, 503}, 0},                    // 3
      control(ElementRole::Button, "Close", 1, 0, {816, 15}, {838, 37}),                   // 4
      {ElementRole::Text, "Install the DPS meter", {}, 0, {323, 85}, {513, 111}, 0},       // 5
      {ElementRole::Text, "A DPS meter for Velmora Legacy", {}, 0, {323, 123}, {826, 152}, 0},  // 6
      {ElementRole::Text, "Install folder", {}, 0, {323, 180}, {382, 193.5f}, 0},          // 7
      control(ElementRole::Field, "Install folder", 2, 0, {323, 202}, {728, 234}),         // 8
      control(ElementRole::Button, "Browse\u2026", 3, 0, {738, 201}, {838, 235}),          // 9
      control(ElementRole::CheckBox, "Desktop shortcut", 4, 0, {323, 257}, {436, 283}),    // 10
      control(ElementRole::CheckBox, "Launch after installation", 5, 0, {323, 291}, {471, 317}),  // 11
      control(ElementRole::Button, "Cancel", 6, 0, {600, 466}, {700, 500}),                // 12
      control(ElementRole::Button, "Install", 7, 0, {708, 466}, {838, 500}),               // 13
  };
  publish_frame(access, form, 1.0f, false, 2.0);
  const struct {
    LONG from;
    LONG direction;
    LONG to;  // 0: none
    const char* why;
  } cases[] = {
      {11, NAVDIR_DOWN, 12, "from the last check box down to the button row, not to the banner's nearer name"},
      {11, NAVDIR_UP, 10, "the check box above"},
      {10, NAVDIR_DOWN, 11, "the check box below"},
      {8, NAVDIR_RIGHT, 9, "Browse beside the field"},
      {9, NAVDIR_LEFT, 8, "the field beside Browse"},
      {9, NAVDIR_UP, 6, "the text over Browse, not the field's caption further left"},
      {13, NAVDIR_UP, 9, "Browse over the button, not the check box further left"},
      {13, NAVDIR_LEFT, 12, "Cancel left of Install"},
      {12, NAVDIR_RIGHT, 13, "Install right of Cancel"},
      {13, NAVDIR_RIGHT, 0, "nothing right of the row's end"},
      {12, NAVDIR_DOWN, 0, "nothing under the row"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    VARIANT to;
    const HRESULT hr = object->accNavigate(c.direction, child(c.from), &to);
    if (c.to == 0) {
      EXPECT_EQ(hr, S_FALSE);
    } else {
      ASSERT_EQ(hr, S_OK);
      EXPECT_EQ(to.lVal, c.to) << name_of(object, to.lVal);
    }
  }
}

// Actions are queued for the next frame, never carried out in the call.
TEST_F(AccessibleObject, ActionsAreQueuedForTheNextFrame) {
  EXPECT_EQ(object->accDoDefaultAction(child(5)), S_OK);
  EXPECT_EQ(object->accDoDefaultAction(child(4)), DISP_E_MEMBERNOTFOUND) << "unavailable";
  EXPECT_EQ(object->accDoDefaultAction(child(1)), DISP_E_MEMBERNOTFOUND) << "a text has no action";
  EXPECT_EQ(object->accSelect(SELFLAG_TAKEFOCUS, child(3)), S_OK);
  BSTR folder = SysAllocString(L"D:\\Meter");
  EXPECT_EQ(object->put_accValue(child(2), folder), S_OK);
  SysFreeString(folder);
  EXPECT_EQ(wakes, 3);
  const std::vector<ElementCommand> commands = take_commands(access);
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].id, 9u);
  EXPECT_EQ(commands[0].kind, ElementCommandKind::Press);
  EXPECT_EQ(commands[1].id, 8u);
  EXPECT_EQ(commands[1].kind, ElementCommandKind::Focus);
  EXPECT_EQ(commands[2].kind, ElementCommandKind::SetValue);
  EXPECT_EQ(commands[2].value, "D:\\Meter");
  EXPECT_TRUE(take_commands(access).empty());
}

TEST_F(AccessibleObject, FailsWithoutCrashingOnceTheWindowIsGone) {
  disconnect(access);
  LONG count = 0;
  EXPECT_EQ(object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  BSTR name = nullptr;
  EXPECT_EQ(object->get_accName(child(CHILDID_SELF), &name), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(object->accDoDefaultAction(child(4)), CO_E_OBJNOTCONNECTED);
  LONG x, y, w, h;
  EXPECT_EQ(object->accLocation(&x, &y, &w, &h, child(4)), CO_E_OBJNOTCONNECTED);
  EXPECT_TRUE(take_commands(access).empty());
}

}  // namespace
}  // namespace setup
