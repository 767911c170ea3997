// The transaction lock in the test process: its owner is another thread here,
// as it would be another setup process (kernel mutexes do not tell them
// apart).
#include "install/transaction_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sys/named_mutex.h"
#include "sys/os_error.h"
#include "sys/product.h"

namespace setup {
namespace {

// Another thread takes the lock and keeps it until released (or until it
// ends without releasing it, as a setup process that crashes would).
class OtherOwner {
 public:
  explicit OtherOwner(bool release_on_exit = true) : release_on_exit_(release_on_exit) {
    taken_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    let_go_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] {
      HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Local\\VelmoraDpsMeterByOrvik.Setup.Transaction");
      SetEvent(taken_);
      WaitForSingleObject(let_go_, INFINITE);
      if (release_on_exit_) ReleaseMutex(mutex);
      CloseHandle(mutex);
    });
    WaitForSingleObject(taken_, 5000);
  }
  ~OtherOwner() {
    let_go();
    if (thread_.joinable()) thread_.join();
    CloseHandle(taken_);
    CloseHandle(let_go_);
  }
  void let_go() { SetEvent(let_go_); }
  void join() { thread_.join(); }

 private:
  bool release_on_exit_;
  HANDLE taken_, let_go_;
  std::thread thread_;
};

TEST(TransactionLock, HeldByAnotherForTheWholeWaitTheTransactionDoesNotRun) {
  const OtherOwner other;
  bool ran = false;
  const ULONGLONG start = GetTickCount64();
  const Status result = run_locked([&] { ran = true; return Status::success(); }, 400);
  EXPECT_GE(GetTickCount64() - start, 390u) << "it waited";
  EXPECT_FALSE(ran);
  EXPECT_EQ(result.error(), "Local\\VelmoraDpsMeterByOrvik.Setup.Transaction: " +
                                os_error_text(ERROR_INSTALL_ALREADY_RUNNING));
  EXPECT_EQ(std::string(SETUP_TRANSACTION_MUTEX), "Local\\VelmoraDpsMeterByOrvik.Setup.Transaction")
      << "not the application's INSTANCE_MUTEX";
}

TEST(TransactionLock, ATransactionThatEndsDuringTheWaitLetsTheNextOneRun) {
  OtherOwner other;
  std::atomic<bool> released{false};
  std::thread releaser([&] {
    Sleep(300);
    released = true;
    other.let_go();
  });
  bool ran_after_release = false;
  const Status result = run_locked([&] {
    ran_after_release = released;
    return Status::failure("the transaction's own failure");
  }, 10000);
  releaser.join();
  EXPECT_TRUE(ran_after_release);
  EXPECT_EQ(result.error(), "the transaction's own failure") << "its result comes back as it is";
  // And the lock was released with the transaction's end: another owner gets it at once.
  std::atomic<bool> owned{false};
  std::thread([&] { owned = static_cast<bool>(own_named_mutex(SETUP_TRANSACTION_MUTEX, 0).owned); }).join();
  EXPECT_TRUE(owned);
}

TEST(TransactionLock, ALockWhoseOwnerEndedWithoutReleasingItIsTakenAtOnce) {
  OtherOwner crashed(false);
  crashed.let_go();
  crashed.join();
  bool ran = false;
  EXPECT_TRUE(run_locked([&] { ran = true; return Status::success(); }, 0).ok());
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace setup
