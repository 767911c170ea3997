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
#include "entry.h"
#include "install/install.h"
#include "install/uninstall.h"
#include "support/fixtures.h"
#include "support/product_test.h"
#include "sys/product.h"
#include "ui/worker.h"

namespace {

// Allocations still allowed; negative: no limit.
std::atomic<long> allocations_left{-1};
// Allocations refused since the limit was last set.
std::atomic<long> refused{0};

void* allocate(std::size_t size) {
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

}  // namespace
}  // namespace setup
