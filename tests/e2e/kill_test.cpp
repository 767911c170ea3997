// The shipped executable killed hard (TerminateProcess, as the task manager
// or a power-off does) at every point a test can see from outside: when a
// step's result appears on disk or in the registry, at random moments right
// after a temporary file appears (inside the writes), and at random moments
// of the whole run. After each kill the application file is whole, the
// user's settings survive, and the next plain run of the same command
// finishes the job.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <vector>

#include "base/path.h"
#include "base/utf.h"
#include "support/created_names.h"
#include "support/fixtures.h"
#include "support/product_test.h"
#include "support/process.h"
#include "sys/files.h"
#include "sys/product.h"

namespace setup {
namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::microseconds;

constexpr DWORD KILLED = 77;  // the exit code the kill gives

// Where the run is when the kill comes: a condition polled without pause
// from the start, then a further delay spun through. A named point (no
// random moment) must be reached, or the run it stands for never happens.
struct KillPoint {
  std::string name;
  std::function<bool()> reached;
  Micros delay{0};
  bool random = false;
  // A file that exists only for a moment (written, then renamed away): on a
  // busy machine the poll can miss it, so its creation during the run,
  // reported by the file system, counts as reached too.
  std::string fleeting;
};

struct KillOutcome {
  bool reached = false;  // the run passed the point (see run_and_kill)
  bool killed = false;   // the kill ended the process (false: it had finished before)
};

KillOutcome run_and_kill(const Launch& launch, const KillPoint& point) {
  std::optional<CreatedNames> created;
  if (!point.fleeting.empty()) created.emplace(nearest_existing_folder(point.fleeting));
  HANDLE process = start_process(launch);
  const DWORD start_error = process ? 0 : GetLastError();
  EXPECT_TRUE(process) << point.name << ": the start failed with system error " << start_error << "; " << launch.exe
                       << (exists(launch.exe) ? " exists" : " does not exist");
  if (!process) return {};
  // The run passed the point when the poll saw its condition while the run
  // went on; or when the condition, false before the run, holds after it (a
  // step near the end can finish the run before a busy machine polls again);
  // or, for a file that exists only for a moment, when the file system
  // reported its creation during the run. Whether the kill itself landed
  // there depends on the machine's load: it is counted, not required.
  const bool held_before = point.reached();
  KillOutcome outcome;
  for (bool ended = false; !ended;) {
    ended = WaitForSingleObject(process, 0) != WAIT_TIMEOUT;
    if (!ended && point.reached()) {
      outcome.reached = true;
      break;
    }
  }
  if (outcome.reached) {
    for (const auto until = Clock::now() + point.delay; Clock::now() < until;) {
    }
    TerminateProcess(process, KILLED);
  }
  EXPECT_EQ(WaitForSingleObject(process, 30000), static_cast<DWORD>(WAIT_OBJECT_0)) << point.name;
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  outcome.killed = code == KILLED;
  outcome.reached = outcome.reached || (!held_before && point.reached()) || (created && created->saw(point.fleeting));
  return outcome;
}

// How long an undisturbed run takes, for the random moments.
Micros measure_run(const Launch& launch) {
  const auto start = Clock::now();
  EXPECT_EQ(run_and_wait(launch).exit_code, 0u);
  return std::chrono::duration_cast<Micros>(Clock::now() - start);
}

std::mt19937 seeded_random() {
  // VELMORA_KILL_SEED repeats a run's random moments.
  const char* fixed = std::getenv("VELMORA_KILL_SEED");
  const unsigned seed = fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
  std::cout << "kill moments from VELMORA_KILL_SEED=" << seed << "\n";
  return std::mt19937(seed);
}

Micros random_up_to(std::mt19937& random, Micros limit) {
  return Micros(std::uniform_int_distribution<long long>(0, limit.count())(random));
}

std::optional<std::uint64_t> size_of(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(utf16_from_utf8(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::function<bool()> appears(std::string path) {
  return [path] { return exists(path); };
}
std::function<bool()> vanishes(std::string path) {
  return [path] { return !exists(path); };
}

class KillBase : public ProductTest {
 protected:
  Bytes new_app = read_bytes(stand_in_app_exe());
  Bytes setup_bytes = read_bytes(setup_exe());
  std::mt19937 random = seeded_random();
};

// The silent install killed, over an older version (Update) or on a clean
// machine (Fresh).
class KillInstall : public KillBase, public testing::WithParamInterface<bool> {
 protected:
  bool update() const { return GetParam(); }

  // An older version: another executable under the application's name and
  // as the uninstaller, the registration with only its folder, and no
  // Start-menu shortcut, so that the step writing it shows.
  void make_previous_state() {
    remove_product();
    if (!update()) return;
    make_folder(dir);
    write_bytes(app, std::string(old_version.begin(), old_version.end()));
    write_bytes(uninstaller, std::string(old_version.begin(), old_version.end()));
    write_bytes(desktop_shortcut_path(folders), "");
    set_uninstall_string("InstallLocation", utf16_from_utf8(dir));
  }

  void expect_whole(const std::string& path, const Bytes& new_bytes, const std::string& point) {
    if (!exists(path)) {
      EXPECT_FALSE(update()) << path << " vanished: " << point;
      return;
    }
    const Bytes now = read_bytes(path);
    EXPECT_TRUE(now == new_bytes || (update() && now == old_version))
        << path << " is neither the old nor the new file (" << now.size() << " bytes): " << point;
  }

  void expect_complete_install() {
    EXPECT_EQ(read_bytes(app), new_app);
    EXPECT_EQ(read_bytes(uninstaller), setup_bytes);
    EXPECT_EQ(list_tree(dir), (std::vector<std::string>{std::string(UNINSTALLER_EXE), std::string(APP_EXE)}))
        << "no temporary file is left";
    EXPECT_TRUE(read_shortcut(start_menu_shortcut_path(folders)));
    EXPECT_TRUE(read_shortcut(desktop_shortcut_path(folders)));
    const auto location = uninstall_value("InstallLocation");
    ASSERT_TRUE(location);
    EXPECT_EQ(utf8_from_utf16(location->text), dir);
    EXPECT_TRUE(uninstall_value("DisplayName"));
    EXPECT_TRUE(uninstall_value("EstimatedSize"));
  }

  Bytes old_version = read_bytes(fake_app_exe());
};

TEST_P(KillInstall, LeavesTheApplicationWholeAndTheNextRunCompletes) {
  const Launch install{setup_exe(), {"/S"}};
  const std::string app_temp = with_extension(app, NEW_FILE_EXTENSION);
  const std::string uninstaller_temp = with_extension(uninstaller, NEW_FILE_EXTENSION);
  const std::string start_menu = start_menu_shortcut_path(folders);
  // The moment the file is no longer what was there before: its new
  // version renamed into place, or anything written to it directly.
  const std::optional<std::uint64_t> size_before = update() ? std::optional(old_version.size()) : std::nullopt;
  const auto changes = [size_before](std::string path) {
    return [path, size_before] { return size_of(path) != size_before; };
  };

  make_previous_state();
  const Micros whole_run = measure_run(install);

  std::vector<KillPoint> points = {
      {"at the start", [] { return true; }},
      {"when the install folder appears", appears(dir)},
      {"when the application's temporary file appears", appears(app_temp), {}, false, app_temp},
      {"when the application file changes", changes(app)},
      {"when the uninstaller's temporary file appears", appears(uninstaller_temp), {}, false, uninstaller_temp},
      {"when the uninstaller file changes", changes(uninstaller)},
      {"when the Start-menu shortcut appears", appears(start_menu)},
      {"when the registration gets its name", [] { return uninstall_value("DisplayName").has_value(); }},
  };
  for (int i = 0; i < 6; ++i) {
    points.push_back({"inside the application's write", appears(app_temp), random_up_to(random, Micros(1500)), true});
    points.push_back(
        {"inside the uninstaller's write", appears(uninstaller_temp), random_up_to(random, Micros(6000)), true});
    points.push_back({"at a random moment", [] { return true; }, random_up_to(random, whole_run), true});
  }

  int landed = 0;
  for (const KillPoint& point : points) {
    const std::string name = point.name + " (+" + std::to_string(point.delay.count()) + " us)";
    make_previous_state();
    const KillOutcome outcome = run_and_kill(install, point);
    const bool killed = outcome.killed;
    EXPECT_TRUE(outcome.reached || point.random) << name << ": never reached";
    landed += killed;
    std::cout << (killed ? "killed " : "ended before the kill ") << name << ": left " << list_tree(dir).size()
              << " files, temporary file " << size_of(app_temp).value_or(0) << " + "
              << size_of(uninstaller_temp).value_or(0) << " bytes\n";
    expect_whole(app, new_app, name);
    expect_whole(uninstaller, setup_bytes, name);
    ASSERT_EQ(run_and_wait(install).exit_code, 0u) << "the run after a kill " << name;
    expect_complete_install();
    if (HasFailure()) FAIL() << "after the kill " << name;
  }
  std::cout << landed << " of " << points.size() << " kills came before the run had ended\n";
}

INSTANTIATE_TEST_SUITE_P(Matrix, KillInstall, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param_info) { return param_info.param ? "Update" : "Fresh"; });

// The installed uninstaller killed, with the user's settings in the folder.
class KillUninstall : public KillBase {
 protected:
  void install_with_settings() {
    ASSERT_EQ(run_and_wait(Launch{setup_exe(), {"/S"}}).exit_code, 0u);
    write_bytes(settings, "[keep]\n");
  }

  std::string settings = join_path(dir, SETTINGS_FILE);
};

TEST_F(KillUninstall, KeepsTheSettingsAndTheNextRunCompletesTheRemoval) {
  const Launch uninstall{uninstaller, {"/S"}};
  ASSERT_NO_FATAL_FAILURE(install_with_settings());
  const Micros whole_run = measure_run(uninstall);

  std::vector<KillPoint> points = {
      {"at the start", [] { return true; }},
      {"when the Start-menu shortcut is gone", vanishes(start_menu_shortcut_path(folders))},
      {"when the desktop shortcut is gone", vanishes(desktop_shortcut_path(folders))},
      {"when the application is gone", vanishes(app)},
      {"when the registration is gone", [] { return !uninstall_key_exists(); }},
      {"when the uninstaller has left the folder", vanishes(uninstaller)},
  };
  for (int i = 0; i < 10; ++i) {
    points.push_back({"at a random moment", [] { return true; }, random_up_to(random, whole_run), true});
  }

  int landed = 0;
  for (const KillPoint& point : points) {
    const std::string name = point.name + " (+" + std::to_string(point.delay.count()) + " us)";
    ASSERT_NO_FATAL_FAILURE(install_with_settings());
    const KillOutcome outcome = run_and_kill(uninstall, point);
    const bool killed = outcome.killed;
    EXPECT_TRUE(outcome.reached || point.random) << name << ": never reached";
    landed += killed;
    std::cout << (killed ? "killed " : "ended before the kill ") << name << ": left " << list_tree(dir).size()
              << " files\n";
    EXPECT_EQ(read_text(settings), "[keep]\n") << name;
    if (exists(uninstaller)) {
      EXPECT_EQ(run_and_wait(uninstall).exit_code, 0u) << "the uninstaller again, after the kill " << name;
    } else {
      // Gone last but for the folder: nothing is registered any more.
      EXPECT_EQ(run_and_wait(Launch{setup_exe(), {"/uninstall", "/S"}}).exit_code, 2u) << name;
    }
    EXPECT_EQ(list_tree(dir), std::vector<std::string>{std::string(SETTINGS_FILE)}) << name;
    EXPECT_EQ(read_text(settings), "[keep]\n") << name;
    EXPECT_FALSE(uninstall_key_exists()) << name;
    EXPECT_FALSE(exists(start_menu_shortcut_path(folders))) << name;
    EXPECT_FALSE(exists(desktop_shortcut_path(folders))) << name;
    if (HasFailure()) FAIL() << "after the kill " << name;
  }
  std::cout << landed << " of " << points.size() << " kills came before the run had ended\n";
}

}  // namespace
}  // namespace setup
