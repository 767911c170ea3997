// Running out of memory anywhere in a transaction, the worker or the entry:
// this program replaces the global allocation functions, so from the n-th
// allocation on every allocation fails, for each n until the run completes
// without reaching it. Every run must end as a failure naming the lack of
// memory, never with an exception leaving it (which would end the process).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <thread>

#include "base/path.h"
#include "base/utf.h"
#include "entry.h"
#include "install/install.h"
#include "install/payload.h"
#include "install/uninstall.h"
#include "silent_log.h"
#include "support/fixtures.h"
#include "support/product_test.h"
#include "sys/product.h"
#include "ui/screens/worker.h"

namespace {

// Allocations still allowed; negative: no limit.
std::atomic<long> allocations_left{-1};
// Allocations refused since the limit was last set.
std::atomic<long> refused{0};
// The largest size asked for since it was last reset; a request above a
// gigabyte is refused, as a machine without that memory would.
std::atomic<std::size_t> largest_request{0};
constexpr std::size_t most_granted = std::size_t{1} << 30;

void* allocate(std::size_t size) {
  std::size_t largest = largest_request.load();
  while (size > largest && !largest_request.compare_exchange_weak(largest, size)) {
  }
  if (size > most_granted) throw std::bad_alloc();
  long left = allocations_left.load();
  while (left > 0 && !allocations_left.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) {
    ++refused;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace setup {
namespace {

using namespace testing_support;

// For n = 0, 1, 2, ...: prepare() with no limit, then operation() with
// allocations failing from the n-th on, until one run never reaches its
// limit. check(n, result) sees every run that did; returns their number.
template <class Prepare, class Operation, class Check>
int for_each_failing_allocation(Prepare prepare, Operation operation, Check check) {
  constexpr long most = 5000;
  for (long n = 0; n < most; ++n) {
    prepare();
    refused = 0;
    allocations_left = n;
    std::optional<decltype(operation())> result;
    try {
      result.emplace(operation());
    } catch (...) {
      allocations_left = -1;
      ADD_FAILURE() << "an exception left the operation at allocation " << n;
      return static_cast<int>(n);
    }
    allocations_left = -1;
    const bool reached = refused.load() > 0;
    if (!reached) return static_cast<int>(n);
    check(n, *result);
  }
  ADD_FAILURE() << "still allocating after " << most << " allocations";
  return static_cast<int>(most);
}

bool names_out_of_memory(const Status& status) {
  return !status.ok() && status.error().find("out of memory") != std::string::npos;
}

class OutOfMemoryTest : public ProductTest {};

TEST_F(OutOfMemoryTest, EveryFailingAllocationOfTheInstallIsAFailure) {
  RecordingSink sink;
  const InstallRequest request{dir, true};
  const int runs = for_each_failing_allocation(
      [&] { sink.reports.clear(); }, [&] { return run_install(request, sink); },
      [](long n, const Status& s) { EXPECT_TRUE(names_out_of_memory(s)) << "allocation " << n << ": " << s.error(); });
  RecordProperty("failing_allocations", runs);
  EXPECT_GT(runs, 20) << "the install allocates; the test reached none of it";
  EXPECT_TRUE(exists(join_path(dir, APP_EXE))) << "the last run completed";
  EXPECT_FALSE(exists(join_path(dir, "velmora-dps-meter.exe.new")));
}

TEST_F(OutOfMemoryTest, EveryFailingAllocationOfTheUninstallIsAFailure) {
  SilentSink sink;
  const int runs = for_each_failing_allocation(
      [&] { ASSERT_TRUE(run_install(InstallRequest{dir, true}, sink).ok()); },
      [&] { return run_uninstall(dir, true, sink); },
      [](long n, const Status& s) { EXPECT_TRUE(names_out_of_memory(s)) << "allocation " << n << ": " << s.error(); });
  RecordProperty("failing_allocations", runs);
  EXPECT_GT(runs, 10) << "the uninstall allocates; the test reached none of it";
  EXPECT_FALSE(exists(dir)) << "the last run completed";
}

// A transaction that throws reaches the window as a failed outcome.
TEST(OutOfMemoryWorker, AThrowingTransactionIsAFailedOutcome) {
  auto state = std::make_shared<WorkerState>();
  WorkerJob job{"C:\\x", false, false, true, state, nullptr};
  ASSERT_TRUE(start_worker(job, [](const WorkerJob&, ProgressSink&) -> Status { throw std::bad_alloc(); }).ok());
  std::optional<Status> outcome;
  for (int i = 0; i < 500 && !outcome; ++i, Sleep(10)) outcome = take_outcome(*state);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->error(), "out of memory");
}

// The silent install through the process entry exits with 1.
TEST_F(OutOfMemoryTest, TheSilentInstallExitsWithOne) {
  const std::vector<std::wstring> args = {L"setup.exe", L"/S"};
  const int runs = for_each_failing_allocation(
      [] {}, [&] { return run_setup(args); },
      [](long n, std::uint32_t code) { EXPECT_EQ(code, 1u) << "allocation " << n; });
  RecordProperty("failing_allocations", runs);
  EXPECT_GT(runs, 20);
}

// Runs the call with allocations failing from the n-th on, for each n until
// one run of it needs no more.
template <class Call>
void with_each_failing_allocation(Call call) {
  for (long n = 0; n < 5000; ++n) {
    refused = 0;
    allocations_left = n;
    call();
    allocations_left = -1;
    if (refused.load() == 0) return;
  }
  ADD_FAILURE() << "still allocating after 5000 allocations";
}

// The install's progress goes to the log, whose every line runs out of
// memory at each of its allocations in turn.
struct StarvedLog final : ProgressSink {
  SilentLog& log;
  explicit StarvedLog(SilentLog& l) : log(l) {}
  void report(float progress, Msg step) override {
    with_each_failing_allocation([&] { log.report(progress, step); });
  }
};

class OutOfMemoryLogTest : public OutOfMemoryTest {
 protected:
  void TearDown() override {
    DeleteFileW(utf16_from_utf8(log_path).c_str());
    OutOfMemoryTest::TearDown();
  }
  std::string log_path = join_path(temp_folder(), "velmora-out-of-memory.log");
};

// A line the log cannot make is lost; the run's outcome and exit code are
// what they would have been without the log.
TEST_F(OutOfMemoryLogTest, ALogOutOfMemoryChangesNeitherOutcomeNorExitCode) {
  SilentLog log(log_path);
  ASSERT_TRUE(log.path);
  StarvedLog starved(log);
  const Status installed = run_install(InstallRequest{dir, true}, starved);
  EXPECT_TRUE(installed.ok()) << installed.error();
  const std::string failure(300, 'x');  // longer than any short-string buffer
  with_each_failing_allocation([&] {
    log.write_start();
    log.write(Msg::Failed, failure);
    log.write({"a line of ", failure});
  });
  for (const std::uint32_t code : {0u, 1u, 2u}) {
    with_each_failing_allocation([&] { EXPECT_EQ(log.exit_with(code), code); });
  }
  EXPECT_NE(read_text(log_path).find("exit code 2\r\n"), std::string::npos) << "the last lines were written";
}

// A damaged length field beside the payload is judged before any memory is
// taken for it: the refusal costs no more than its text.
TEST(PayloadMemory, ALengthTheStreamCannotReachTakesNoMemory) {
  const auto payload = embedded_payload();
  const Bytes hello = {0x01, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o'};
  const struct {
    std::span<const std::uint8_t> stream;
    std::uint64_t length;
  } cases[] = {
      {payload, payload.size() * std::uint64_t{1032} + 1},
      {hello, std::uint64_t{3} << 30},
      {hello, std::uint64_t{1} << 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    largest_request = 0;
    const auto result = inflate_checked(c.stream, {c.length, 0});
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find("the stored length of"), std::string::npos) << result.error();
    EXPECT_LT(largest_request.load(), std::size_t{64} << 10);
  }
}

}  // namespace
}  // namespace setup
