// What a screen reader is told of the window, as the model derives it from
// the frames' elements: child ids, the changes between two frames, the
// neighbours of an element and the element under a point. No COM here.
#include "ui/access/access_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace setup {
namespace {

using element_state::Checked;
using element_state::Focused;
using Kind = AccessChangeKind;

// The aggregate is filled by position: role, name, value, states, min, max, id. The description is
// left at its default, so a test that needs one sets it afterwards. Such an element is read-only,
// not focusable, and has an empty rectangle.
UiElement text(std::string name, ImGuiID id, ElementRole role = ElementRole::Text) {
  return {role, std::move(name), {}, element_state::ReadOnly, {}, {}, id};
}

// Focusable is added to whatever states the caller passes. The value comes last here, although it
// is third in UiElement, so that calls without one can leave it out.
UiElement control(ElementRole role, std::string name, ImGuiID id, unsigned states = 0, ImVec2 min = {},
                  ImVec2 max = {}, std::string value = {}) {
  return {role, std::move(name), std::move(value), states | element_state::Focusable, min, max, id};
}

// The id 50 and the name are fixed, so bars in successive frames are one element and differ just
// in value and states.
UiElement bar(std::string value, unsigned states = 0) {
  return control(ElementRole::ProgressBar, "Installing\u2026", 50, states | element_state::ReadOnly, {}, {},
                 std::move(value));
}

// The screen number tells changes_between whether two frames belong to the same screen: equal
// elements under another number count as a new screen. At scale 1.0 points and pixels are the
// same.
AccessSnapshot shot(const UiElements& elements, std::size_t screen = 0) { return snapshot_of(elements, 1.0f, screen); }

// The child id of the element named so in the snapshot (0: none).
ChildId child_of(const AccessSnapshot& s, std::string_view name) {
  // The first match wins, so a test must ask for a name that is unique in its snapshot. In a
  // screen with a heading "Done" and a button "Done", this finds whichever is listed first, the
  // heading.
  for (const AccessNode& n : s.nodes) {
    if (n.element.name == name) return n.child;
  }
  return 0;
}

// The bar is looked up by role because it shares its name with the heading "Installing…", which
// stands before it: child_of would return the heading's id.
ChildId bar_of(const AccessSnapshot& s) {
  for (const AccessNode& n : s.nodes) {
    if (n.element.role == ElementRole::ProgressBar) return n.child;
  }
  return 0;
}

// Each call starts with a fresh AnnouncedProgress, so nothing told in an earlier comparison
// carries over. The test of the progress interval needs that memory and calls changes_between
// itself. A null first snapshot stands for a window that had no frame yet.
std::vector<AccessChange> between(const AccessSnapshot* a, const AccessSnapshot& b, double now = 1.0) {
  AnnouncedProgress progress;
  return changes_between(a, b, now, progress);
}

// Tests change these elements by index: 0 heading, 1 folder field, 2 check box, 3 Cancel, 4
// Install. Reordering the list or inserting into it means adjusting those indices,
// with_running_box included.
const UiElements FORM = {text("Install the DPS meter", 1), control(ElementRole::Field, "Install folder", 7, 0, {}, {}, "C:\\a"),
                         control(ElementRole::CheckBox, "Desktop shortcut", 8, Checked),
                         control(ElementRole::Button, "Cancel", 10), control(ElementRole::Button, "Install", 9)};

UiElements with_running_box(UiElements form) {
  // Install has to be marked before the insertion below, which moves it from index 4 to index 6.
  form[4].states |= element_state::Unavailable;
  // The alert lands at index 3 and its button at index 4, both before Cancel. The form was taken
  // by value, so FORM itself stays as it was.
  form.insert(form.begin() + 3, {text("Velmora DPS Meter is running.", 20, ElementRole::Alert),
                                 control(ElementRole::Button, "Close the program", 21)});
  return form;
}

TEST(AccessChanges, FollowWhatChangedBetweenTwoFrames) {
  const AccessSnapshot form = shot(FORM);
  // These ids come from the unchanged form but are expected in the changed frames too. That works
  // because a child id belongs to its element, not to its position or its text.
  const ChildId heading = child_of(form, "Install the DPS meter"), field = child_of(form, "Install folder"),
                box = child_of(form, "Desktop shortcut"), install = child_of(form, "Install");
  struct Case {
    const char* what;
    UiElements after;
    std::vector<AccessChange> want;
  };
  UiElements typed = FORM, unticked = FORM, focused = FORM, renamed = FORM, refused = FORM, reason = FORM, cleared = FORM;
  typed[1].value = "C:\\ab";
  unticked[2].states &= ~Checked;
  // Focus is a bit in states like Checked, yet gaining it must come out as Focused alone, without
  // a StateChanged beside it.
  focused[1].states |= Focused;
  renamed[0].name = "Update to version 2.9.1";
  refused[1].description = "Not a full path";
  reason[1].description = "Not a full path";
  cleared[1].description = "Not a full path";
  UiElements running = with_running_box(FORM);
  // The alert does not exist in the plain form, so its expected id has to be taken from a snapshot
  // that contains it.
  const AccessSnapshot with_box = shot(running);
  // The lists are compared as vectors, so the order of the changes counts as well as their kinds.
  // In the last case the new button gets no change of its own: the window's Reordered covers it,
  // and just the alert is told separately.
  const Case cases[] = {
      {"nothing", FORM, {}},
      {"typing", typed, {{Kind::ValueChanged, field}}},
      {"unticked", unticked, {{Kind::StateChanged, box}}},
      {"focus, no state change for it", focused, {{Kind::Focused, field}}},
      {"renamed", renamed, {{Kind::NameChanged, heading}}},
      {"a description appears", refused, {{Kind::DescriptionChanged, field}}},
      {"the running box: its alert, the primary button unavailable under its own id",
       running,
       {{Kind::Reordered, WINDOW_CHILD}, {Kind::StateChanged, install},
        {Kind::Alerted, child_of(with_box, "Velmora DPS Meter is running.")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(between(&form, shot(c.after)), c.want);
  }
  // With the refused form as the earlier frame, the description is first replaced and then
  // removed. Both give the same DescriptionChanged as its first appearance, so a client has to
  // read the description again to learn which it was.
  const AccessSnapshot refused_shot = shot(refused);
  reason[1].description = "A folder name cannot contain |";
  EXPECT_EQ(between(&refused_shot, shot(reason)), (std::vector<AccessChange>{{Kind::DescriptionChanged, field}}))
      << "another reason";
  EXPECT_EQ(between(&refused_shot, form), (std::vector<AccessChange>{{Kind::DescriptionChanged, field}}))
      << "the reason gone";
  // The focus moving on from one control to the next.
  UiElements refocused = FORM;
  // Install gains the focus while the field, focused in the earlier frame, no longer has it. One
  // Focused for the gaining element is expected, and nothing for the one that lost it.
  refocused[4].states |= Focused;
  const AccessSnapshot focused_shot = shot(focused);
  EXPECT_EQ(between(&focused_shot, shot(refocused)), (std::vector<AccessChange>{{Kind::Focused, install}}));
}

// The window appears with its first frame: its focus and its alert (the
// application runs from the start) are told as the window shows them.
TEST(AccessChanges, TheFirstFrameTellsItsFocusAndItsAlert) {
  UiElements first = with_running_box(FORM);
  first[3 + 1].states |= Focused;  // the box's button, the form's primary button being unavailable
  const AccessSnapshot s = shot(first);
  // With no earlier frame there is no Reordered and nothing for the other elements. The focus
  // comes first, then the alert, the same order as on a change of screen.
  EXPECT_EQ(between(nullptr, s), (std::vector<AccessChange>{{Kind::Focused, child_of(s, "Close the program")},
                                                            {Kind::Alerted, child_of(s, "Velmora DPS Meter is running.")}}));
  UiElements plain = FORM;
  // Without the box nothing was inserted, so index 4 is Install again.
  plain[4].states |= Focused;
  const AccessSnapshot p = shot(plain);
  EXPECT_EQ(between(nullptr, p), (std::vector<AccessChange>{{Kind::Focused, child_of(p, "Install")}}));
  EXPECT_EQ(between(nullptr, shot(FORM)), std::vector<AccessChange>{}) << "no focus, no alert: nothing to tell";
}

// Every screen names itself with its focus, and tells its result once.
TEST(AccessChanges, EachNewScreenTellsItsFocusAndItsResult) {
  UiElements form = FORM;
  form[4].states |= Focused;
  const UiElements running = {text("Installing\u2026", 30), bar("0 %, Copying files", Focused),
                              text("Copying files", 31)};
  // Heading and button are both called "Done" here, so the cases below look up "Launch" and the
  // result text, whose names occur once.
  const UiElements finished = {text("Done", 40), text("Velmora DPS Meter 2.9.1 is installed.", 41, ElementRole::Alert),
                               control(ElementRole::Button, "Done", 42), control(ElementRole::Button, "Launch", 43, Focused)};
  const UiElements failure = {text("Something went wrong: disk full", 44, ElementRole::Alert),
                              control(ElementRole::Button, "Close", 45, Focused)};
  // Each snapshot gets a screen number of its own. They are named locals because Case holds
  // references to them, and the cases must not outlive what they refer to.
  const AccessSnapshot form_shot = shot(form, 0), running_shot = shot(running, 1), finished_shot = shot(finished, 2),
                       failure_shot = shot(failure, 3);
  struct Case {
    const char* what;
    const AccessSnapshot& before;
    const AccessSnapshot& after;
    std::vector<AccessChange> want;
  };
  // Each change of screen starts with Reordered for the window, then the focus, then the alert if
  // there is one. The bar is new on the progress screen, yet no ValueChanged is expected for it:
  // the focus leads the reader to it.
  const Case cases[] = {
      {"the progress: the bar, named by the heading", form_shot, running_shot,
       {{Kind::Reordered, WINDOW_CHILD}, {Kind::Focused, bar_of(running_shot)}}},
      {"finished: the primary button, the result", running_shot, finished_shot,
       {{Kind::Reordered, WINDOW_CHILD}, {Kind::Focused, child_of(finished_shot, "Launch")},
        {Kind::Alerted, child_of(finished_shot, "Velmora DPS Meter 2.9.1 is installed.")}}},
      {"the failure: its button, its text", running_shot, failure_shot,
       {{Kind::Reordered, WINDOW_CHILD}, {Kind::Focused, child_of(failure_shot, "Close")},
        {Kind::Alerted, child_of(failure_shot, "Something went wrong: disk full")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(between(&c.before, c.after), c.want);
  }
  // A new screen whose focus and alert keep the ids of the last one's still
  // tells them: the screen around them is another.
  const AccessSnapshot again = shot(failure, 4);
  // Elements and ids are equal and just the screen number differs, 3 against 4. The set of
  // children is unchanged, so no Reordered is expected, but focus and alert are told again.
  EXPECT_EQ(between(&failure_shot, again),
            (std::vector<AccessChange>{{Kind::Focused, child_of(again, "Close")},
                                       {Kind::Alerted, child_of(again, "Something went wrong: disk full")}}));
  EXPECT_EQ(between(&failure_shot, failure_shot), std::vector<AccessChange>{}) << "the same screen: told once";
}

// The progress bar's value at most every 250 ms, and at once with a new step;
// a value held back is due when its interval is over.
TEST(AccessChanges, ProgressIsToldAtMostEveryQuarterSecondAndAtEachStep) {
  // One record serves all the calls of this test: it remembers which value was told last, and
  // whether one is being held back. A new record for each frame would lose the interval.
  AnnouncedProgress progress;
  // The ids 30, 50 and 31 and the screen number 1 stay the same in each frame, so a later frame
  // differs just in the bar's value and the step's text.
  const auto frame = [](std::string value, std::string step) {
    return shot({text("Installing\u2026", 30), bar(std::move(value)), text(step, 31)}, 1);
  };
  const AccessSnapshot form = shot(FORM);
  AccessSnapshot last = frame("0 %", "Copying files");
  const ChildId progress_bar = bar_of(last);
  // Counts the bar's ValueChanged alone. Changes that the same frame brings for other elements,
  // such as the step text, must not make a step pass.
  const auto told = [&](const std::vector<AccessChange>& changes) {
    return std::count(changes.begin(), changes.end(), AccessChange{Kind::ValueChanged, progress_bar}) > 0;
  };
  // The bar's first value is not told as a change, but the interval runs from here: at 10.10 a new
  // value is still too early.
  EXPECT_FALSE(told(changes_between(&form, last, 10.0, progress))) << "new screen";
  struct Step {
    double at;
    const char* value;
    const char* step;
    bool told;
  };
  // At 10.26, 260 ms have passed since 10.0, so "5 %" is told. At 10.30 just 40 ms have passed
  // since then, so "45 %" waits. At 10.35 and 10.40 the step text is new, which lets the value
  // through after 90 and 50 ms.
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
    EXPECT_EQ(told(changes_between(&last, next, s.at, progress)), s.told);
    // A value counts as held back when it was not told and differs from the last one told. After a
    // telling the flag must be clear again, or a frame would be asked for with nothing to say.
    EXPECT_EQ(progress.held_back, !s.told && std::string(s.value) != progress.value);
    // The next step is compared with this frame, not with the one last told. At 10.26 the bar
    // therefore equals the previous frame's and must still be told: the decision rests on the
    // value in progress, not on the difference between two frames.
    last = next;
  }
}

// A child id is the element's own: it stays while others come and go, and
// one that went names nothing of the next screen.
TEST(ChildIds, AreTheElementsOwnNotTheirPositions) {
  const AccessSnapshot form = shot(FORM), with_box = shot(with_running_box(FORM));
  // The names cover elements on both sides of the inserted box. Cancel and Install move two places
  // on, and Install changes its state as well, yet their ids must stay.
  for (const char* name : {"Install the DPS meter", "Install folder", "Cancel", "Install"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(child_of(form, name), WINDOW_CHILD);
    EXPECT_EQ(child_of(with_box, name), child_of(form, name)) << "the box came before it";
  }
  // Two elements of one id (two equal texts) keep apart, the same every frame.
  const UiElements twins = {text("C:\\Games", 5), text("C:\\Games", 5), text("other", 0), text("zero", 0)};
  // Both snapshots come from the same elements, so any difference in ids between them would be
  // instability from frame to frame. The list holds two pairs that share an id, 5 and 0, so an id
  // of 0 must also give usable, distinct child ids.
  const AccessSnapshot a = shot(twins), b = shot(twins);
  std::vector<ChildId> ids;
  for (std::size_t i = 0; i < a.nodes.size(); ++i) {
    EXPECT_EQ(a.nodes[i].child, b.nodes[i].child);
    EXPECT_NE(a.nodes[i].child, WINDOW_CHILD);
    EXPECT_GT(a.nodes[i].child, 0);
    ids.push_back(a.nodes[i].child);
  }
  // adjacent_find sees only equal neighbours, so the ids must be sorted before it can find
  // duplicates.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "two elements share a child id";
  // The remaining twin is told apart by its order among equal ids, not by itself. When the first
  // goes, the second takes over its child id, so the promise of a lasting id holds just for
  // elements whose id is unique.
  EXPECT_EQ(shot({twins[1], twins[2]}).nodes[0].child, a.nodes[0].child) << "the twin left takes the first's id";
  // The high bit of an id is no sign: child ids are positive.
  EXPECT_GT(shot({text("high", 0x80000005u)}).nodes[0].child, 0);
  // The bar told just before Finished replaced it is no element of Finished.
  const AccessSnapshot running = shot({text("Installing\u2026", 30), bar("90 %"), text("Registering", 31)}, 1);
  const AccessSnapshot finished = shot({text("Done", 40), control(ElementRole::Button, "Done", 42, Focused)}, 2);
  // An event for the old screen may be read after the new one is shown. Looking up its child id
  // must then find nothing, rather than some element of the new screen.
  for (const AccessNode& n : running.nodes) {
    SCOPED_TRACE(n.element.name);
    EXPECT_FALSE(node_of(finished, n.child));
  }
  EXPECT_FALSE(node_of(finished, WINDOW_CHILD)) << "the window is no node";
}

// The arrows of a screen reader's object navigation go to the neighbour
// straight that way, and where there is none on as the form reads, never
// across into the banner.
TEST(AccessNavigation, GoesStraightOrOnAlongTheReading) {
  // The install form as the window lays it out (points), after the banner's texts.
  const UiElements form = {
      {ElementRole::Text, "Velmora DPS Meter", {}, 0, {19, 457}, {181, 481}, 101},
      {ElementRole::Text, "by Orvik", {}, 0, {187, 464}, {227, 478}, 102},
      {ElementRole::Text, "v2.9.1", {}, 0, {19, 490.5f}, {45, 503}, 103},
      control(ElementRole::Button, "Close", 1, 0, {816, 15}, {838, 37}),
      {ElementRole::Text, "Install the DPS meter", {}, 0, {323, 85}, {513, 111}, 104},
      {ElementRole::Text, "A DPS meter for Velmora Legacy", {}, 0, {323, 123}, {826, 152}, 105},
      {ElementRole::Text, "Install folder", {}, 0, {323, 180}, {382, 193.5f}, 106},
      control(ElementRole::Field, "Install folder field", 2, 0, {323, 202}, {728, 234}),
      control(ElementRole::Button, "Browse\u2026", 3, 0, {738, 201}, {838, 235}),
      control(ElementRole::CheckBox, "Desktop shortcut", 4, 0, {323, 257}, {436, 283}),
      control(ElementRole::CheckBox, "Launch after installation", 5, 0, {323, 291}, {471, 317}),
      control(ElementRole::Button, "Cancel", 6, 0, {600, 466}, {700, 500}),
      control(ElementRole::Button, "Install", 7, 0, {708, 466}, {838, 500}),
  };
  // The names differ on purpose, "Install folder" for the caption and "Install folder field" for
  // the field, because child_of returns the first element of a name.
  const AccessSnapshot s = shot(form);
  // An answer of no neighbour and an id that belongs to no node give different texts, so a stray
  // id cannot pass where "(none)" is expected.
  const auto name_of = [&](std::optional<ChildId> child) -> std::string {
    if (!child) return "(none)";
    const AccessNode* n = node_of(s, *child);
    return n ? n->element.name : "(not a child)";
  };
  // Launch after installation spans x 323 to 471, and nothing below it overlaps that span, so Down
  // goes on in reading order to Cancel at 600. The banner's name at 19 to 181 is nearer but must
  // not be chosen. Down from Cancel gives nothing, although Install follows it in the reading:
  // Install lies beside it, not below.
  const struct {
    const char* from;
    AccessDirection direction;
    const char* to;
    const char* why;
  } cases[] = {
      {"Launch after installation", AccessDirection::Down, "Cancel",
       "from the last check box down to the button row, not to the banner's nearer name"},
      {"Launch after installation", AccessDirection::Up, "Desktop shortcut", "the check box above"},
      {"Desktop shortcut", AccessDirection::Down, "Launch after installation", "the check box below"},
      {"Install folder field", AccessDirection::Right, "Browse\u2026", "Browse beside the field"},
      {"Browse\u2026", AccessDirection::Left, "Install folder field", "the field beside Browse"},
      {"Browse\u2026", AccessDirection::Up, "A DPS meter for Velmora Legacy",
       "the text over Browse, not the field's caption further left"},
      {"Install", AccessDirection::Up, "Browse\u2026", "Browse over the button, not the check box further left"},
      {"Install", AccessDirection::Left, "Cancel", "Cancel left of Install"},
      {"Cancel", AccessDirection::Right, "Install", "Install right of Cancel"},
      {"Install", AccessDirection::Right, "(none)", "nothing right of the row's end"},
      {"Cancel", AccessDirection::Down, "(none)", "nothing under the row"},
      {"Install folder field", AccessDirection::Next, "Browse\u2026", "the next in reading order"},
      {"Velmora DPS Meter", AccessDirection::Previous, "(none)", "nothing before the first"},
      {"Install", AccessDirection::Next, "(none)", "nothing after the last"},
      {"Install", AccessDirection::FirstChild, "(none)", "an element has no children"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(name_of(navigate(s, child_of(s, c.from), c.direction)), c.to);
  }
  // The window's first and last child are the first and last elements in the list, so here the
  // first is the banner's name. Stepping sideways from the window is left to the system and
  // answers nothing.
  EXPECT_EQ(name_of(navigate(s, WINDOW_CHILD, AccessDirection::FirstChild)), "Velmora DPS Meter");
  EXPECT_EQ(name_of(navigate(s, WINDOW_CHILD, AccessDirection::LastChild)), "Install");
  EXPECT_EQ(name_of(navigate(s, WINDOW_CHILD, AccessDirection::Next)), "(none)") << "the window's siblings are the system's";
  EXPECT_EQ(name_of(navigate(s, 12345, AccessDirection::Next)), "(none)") << "from no child";
}

TEST(AccessHitTest, FindsTheElementDrawnOnTop) {
  const UiElements box = {{ElementRole::Alert, "Velmora DPS Meter is running.", {}, 0, {323, 300}, {838, 350}, 20},
                          control(ElementRole::Button, "Close the program", 21, 0, {700, 310}, {830, 340})};
  const AccessSnapshot s = shot(box);
  // The point lies in both rectangles, the alert's (323 to 838) and the button's (700 to 830). The
  // button comes later in the list, is drawn over the alert and must win.
  EXPECT_EQ(element_at(s, {750, 320}), child_of(s, "Close the program")) << "the button inside the box";
  EXPECT_EQ(element_at(s, {400, 320}), child_of(s, "Velmora DPS Meter is running."));
  // The left and top edges belong to an element, the right and bottom ones do not: x 838 equals
  // the alert's max and is already outside. Elements that share an edge therefore do not both
  // claim its points.
  EXPECT_EQ(element_at(s, {838, 320}), std::nullopt) << "an element's right edge is outside it";
  EXPECT_EQ(element_at(s, {100, 100}), std::nullopt);
}

}  // namespace
}  // namespace setup
