// The base of the tests that install: each starts and ends on a machine
// without the product, and knows the paths of its default install.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/path.h"
#include "support/fixtures.h"
#include "sys/folders.h"
#include "sys/product.h"

namespace testing_support {

class ProductTest : public testing::Test {
 protected:
  void SetUp() override { remove_product(); }
  void TearDown() override { remove_product(); }

  setup::UserFolders folders = setup::user_folders();
  std::string dir = setup::default_install_dir(folders);
  std::string app = setup::join_path(dir, setup::APP_EXE);
  std::string uninstaller = setup::join_path(dir, setup::UNINSTALLER_EXE);
};

}  // namespace testing_support
