// Finding the running application by its image path and its mutex.
#include "sys/running_app.h"

#include <gtest/gtest.h>

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "sys/handles.h"
#include "sys/product.h"

#include <sddl.h>

namespace setup {
namespace {

using namespace testing_support;

// A copy of the stand-in application in a folder of its own, started.
struct RunningCopy {
  std::string folder;
  std::string exe;
  HANDLE process = nullptr;
  DWORD pid = 0;

  RunningCopy(const std::string& name, const std::string& file_name) {
    folder = join_path(temp_folder(), name);
    make_folder(folder);
    exe = join_path(folder, file_name);
    CopyFileW(utf16_from_utf8(stand_in_app_exe()).c_str(), utf16_from_utf8(exe).c_str(), FALSE);
    process = start_process(Launch{exe, {}, {}, folder}, &pid);
    for (int i = 0; i < 100 && !instance_mutex_exists(); ++i) Sleep(50);
  }
  ~RunningCopy() {
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
    DeleteFileW(utf16_from_utf8(exe).c_str());
    RemoveDirectoryW(utf16_from_utf8(folder).c_str());
  }
};

TEST(RunningApp, NothingRunning) {
  EXPECT_FALSE(instance_mutex_exists());
  EXPECT_TRUE(find_running_app(join_path(temp_folder(), "nowhere")).empty());
}

TEST(RunningApp, ListsTheCopyInTheFolderByItsId) {
  RunningCopy copy("running-here", std::string(APP_EXE));
  ASSERT_TRUE(copy.process);
  EXPECT_EQ(find_running_app(copy.folder), RunningList{copy.pid});
  EXPECT_EQ(processes_with_image(copy.exe), RunningList{copy.pid});
}

TEST(RunningApp, NameInOtherCaseStillMatches) {
  RunningCopy copy("running-caps", "VELMORA-DPS-METER.EXE");
  ASSERT_TRUE(copy.process);
  EXPECT_EQ(find_running_app(copy.folder), RunningList{copy.pid});
}

TEST(RunningApp, CopyFromAnotherFolderIsTheEntryZero) {
  RunningCopy copy("running-elsewhere", std::string(APP_EXE));
  ASSERT_TRUE(copy.process);
  EXPECT_EQ(find_running_app(join_path(temp_folder(), "the-install-folder")), RunningList{0});
  // An uninstall counts only copies from its own folder.
  EXPECT_TRUE(find_running_app(join_path(temp_folder(), "the-install-folder"), RunningScope::FolderOnly).empty());
  EXPECT_EQ(find_running_app(copy.folder, RunningScope::FolderOnly), RunningList{copy.pid});
}

TEST(RunningApp, OwnProcessIsNeverListed) {
  EXPECT_TRUE(processes_with_image(*running_exe_path()).empty());
}

TEST(RunningApp, MutexHeldByAnyoneCounts) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, INSTANCE_MUTEX_W);
  EXPECT_TRUE(instance_mutex_exists());
  CloseHandle(mutex);
  EXPECT_FALSE(instance_mutex_exists());
}

// A mutex owned by another account with an empty access list: it exists,
// but this process may not open it, as when the application runs with
// another account's security. It still means the application runs.
TEST(RunningApp, MutexThatCannotBeOpenedCounts) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:SYD:", SDDL_REVISION_1, &descriptor, nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const UniqueHandle mutex(CreateMutexW(&attributes, FALSE, INSTANCE_MUTEX_W));
  LocalFree(descriptor);
  ASSERT_TRUE(mutex);
  ASSERT_FALSE(UniqueHandle(OpenMutexW(SYNCHRONIZE, FALSE, INSTANCE_MUTEX_W))) << "the fixture needs a locked mutex";
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(instance_mutex_exists());
  EXPECT_EQ(find_running_app(join_path(temp_folder(), "the-install-folder")), RunningList{0});
}

// Between listing and closing, a listed process may have ended and its id
// been given to another program: that program is never terminated.
TEST(RunningApp, ClosingSparesAProcessThatIsNotTheApplication) {
  const std::string folder = join_path(temp_folder(), "running-reused-id");
  make_folder(folder);
  DWORD pid = 0;
  // Holds the mutex and ignores the quit request, so only termination
  // could end it.
  HANDLE other = start_process(Launch{fake_app_exe(), {"--ignore-quit"}}, &pid);
  ASSERT_TRUE(other);
  for (int i = 0; i < 100 && !instance_mutex_exists(); ++i) Sleep(50);
  // The 40 checks for the mutex, driven without their 200 ms pauses.
  int pauses = 0;
  close_running_app(RunningList{pid}, join_path(folder, APP_EXE), [&](DWORD) { ++pauses; });
  EXPECT_EQ(pauses, 40) << "the mutex stayed held, so every check was made";
  EXPECT_EQ(WaitForSingleObject(other, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "a process of another image was ended";
  TerminateProcess(other, 0);
  WaitForSingleObject(other, 5000);
  CloseHandle(other);
  RemoveDirectoryW(utf16_from_utf8(folder).c_str());
}

TEST(RunningApp, QuitRequestEndsTheStandIn) {
  RunningCopy copy("running-quit", std::string(APP_EXE));
  ASSERT_TRUE(copy.process);
  signal_quit();
  ASSERT_EQ(WaitForSingleObject(copy.process, 5000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(copy.process, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(instance_mutex_exists());
}

TEST(RunningApp, LaunchStartsTheApplicationFromItsFolder) {
  const std::string folder = join_path(temp_folder(), "launch here, with spaces");
  make_folder(folder);
  CopyFileW(utf16_from_utf8(stand_in_app_exe()).c_str(), utf16_from_utf8(join_path(folder, APP_EXE)).c_str(), FALSE);
  launch_app(folder);
  RunningList running;
  for (int i = 0; i < 100 && running.empty(); ++i, Sleep(50)) running = processes_with_image(join_path(folder, APP_EXE));
  ASSERT_EQ(running.size(), 1u);
  signal_quit();
  for (int i = 0; i < 100 && instance_mutex_exists(); ++i) Sleep(50);
  launch_app(join_path(temp_folder(), "no such folder"));  // ignored
}

}  // namespace
}  // namespace setup
