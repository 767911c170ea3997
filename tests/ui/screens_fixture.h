// The base of the screens' tests: the shared screen driver, whose steps
// fail the test when they name an item the frame does not have or a job
// that never started.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/screen_driver.h"

namespace testing_support {

class ScreensTest : public testing::Test, public ScreenDriver {
 protected:
  bool press(const std::string& label) {
    const bool found = ScreenDriver::press(label);
    EXPECT_TRUE(found) << "no item " << label;
    return found;
  }
  setup::WindowRequests click(const std::string& label) {
    press(label);
    return frame();
  }
  void finish_job(setup::Status outcome) {
    ASSERT_FALSE(jobs.empty()) << "no job started";
    ScreenDriver::finish_job(std::move(outcome));
  }
  void finish_background_job() {
    ASSERT_FALSE(background.empty()) << "no background job started";
    ScreenDriver::finish_background_job();
  }

  const std::string default_dir{DEFAULT_DIR};
};

}  // namespace testing_support
