// The caret's blink at the system's rate and its place in pixels.
#include "ui/access/text_caret.h"

#include <gtest/gtest.h>
#include <imm.h>

namespace setup {
namespace {

// The caret is shown for the first blink time after a move, hidden for the second, and so on in
// turn. At 1.3 s with a blink time of 1200 ms one full time has passed, so it is hidden, and the
// next change comes at 2.4 s, 1.1 s away. A negative time lies before the move and lengthens the
// first stretch: -0.3 s leaves 0.3 + 0.5 = 0.8 s.
TEST(CaretBlink, OnAndOffForTheBlinkTimeFromTheLastMove) {
  struct Case {
    double since_moved;
    unsigned blink_ms;
    bool shown;
    std::optional<double> changes_in;
  };
  const Case cases[] = {
      {0.0, 500, true, 0.5},     {0.25, 500, true, 0.25},  {0.5, 500, false, 0.5},
      {0.75, 500, false, 0.25},  {1.0, 500, true, 0.5},    {-0.3, 500, true, 0.8},  // just moved: steady a moment
      {3.1, 1200, true, 0.5},    {1.3, 1200, false, 1.1},   {0.0, CARET_NO_BLINK, true, std::nullopt},
      {7.7, CARET_NO_BLINK, true, std::nullopt},          {0.7, 0, true, std::nullopt},  // no answer: steady
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.since_moved << " s, blink " << c.blink_ms);
    EXPECT_EQ(caret_shown(c.since_moved, c.blink_ms), c.shown);
    const std::optional<double> change = caret_changes_in(c.since_moved, c.blink_ms);
    // An assertion rather than an expectation: past this point both optionals are full or both are
    // empty, so the one test of change covers both dereferences below.
    ASSERT_EQ(change.has_value(), c.changes_in.has_value());
    if (change) {
      EXPECT_NEAR(*change, *c.changes_in, 1e-9);
    }
  }
}

// Position and height are scaled alike and end as whole pixels: 400.3 at 1.5 is 600.45 and becomes
// 600, and a height of 14 becomes 21.
TEST(CaretPlace, LogicalPointsBecomeClientPixelsAtTheScale) {
  EXPECT_EQ(caret_pixels(TextCaret{ImVec2(332, 235), 14}, 1.0f), (CaretPixels{332, 235, 14}));
  EXPECT_EQ(caret_pixels(TextCaret{ImVec2(400.3f, 230), 14}, 1.5f), (CaretPixels{600, 345, 21}));
  EXPECT_EQ(caret_pixels(TextCaret{ImVec2(332, 235), 14}, 2.0f), (CaretPixels{664, 470, 28}));
  EXPECT_EQ(caret_pixels(TextCaret{ImVec2(10, 10), 0.2f}, 1.0f).height, 1) << "never a caret without height";
}

// The system caret and the input method's windows of a window of this
// thread, read back the way the system keeps them.
TEST(SystemCaretTest, CaretAndInputMethodWindowsSitAtTheFieldsCaretInPixels) {
  const HWND hwnd = CreateWindowExW(0, L"STATIC", L"caret", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(hwnd);
  {
    SystemCaret caret(hwnd);
    // 19 points at 1.5 are 28.5 pixels, which the checks below expect as 29.
    caret.follow(TextCaret{ImVec2(400.3f, 230), 19}, 1.5f);
    POINT at{};
    ASSERT_TRUE(GetCaretPos(&at));
    EXPECT_EQ(at.x, 600);
    EXPECT_EQ(at.y, 345);
    const HIMC context = ImmGetContext(hwnd);
    ASSERT_TRUE(context);
    COMPOSITIONFORM composition{};
    ASSERT_TRUE(ImmGetCompositionWindow(context, &composition));
    EXPECT_EQ(composition.ptCurrentPos.x, 600);
    EXPECT_EQ(composition.ptCurrentPos.y, 345);
    CANDIDATEFORM candidates{};
    ASSERT_TRUE(ImmGetCandidateWindow(context, 0, &candidates));
    // With CFS_EXCLUDE the candidate list keeps out of rcArea, so that rectangle has to span the
    // caret's line.
    EXPECT_EQ(candidates.dwStyle, static_cast<DWORD>(CFS_EXCLUDE));
    EXPECT_EQ(candidates.ptCurrentPos.x, 600);
    EXPECT_EQ(candidates.ptCurrentPos.y, 345 + 29) << "below the caret's line";
    EXPECT_EQ(candidates.rcArea.top, 345);
    EXPECT_EQ(candidates.rcArea.bottom, 345 + 29);
    ImmReleaseContext(hwnd, context);

    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless cbSize is set first.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
    EXPECT_EQ(info.hwndCaret, hwnd);
    caret.follow(std::nullopt, 1.5f);
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
    EXPECT_EQ(info.hwndCaret, nullptr) << "the caret went with the field's focus";
  }
  // The inner block has ended the SystemCaret by now, so it does not outlive its window.
  DestroyWindow(hwnd);
}

}  // namespace
}  // namespace setup
