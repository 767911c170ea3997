// Outcomes of operations that can fail.
//
// Every fallible operation of the program returns one of these; nothing is
// thrown across modules. An error is one line of UTF-8 meant for the user
// (the window shows it inside its failure message).
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace setup {

// Success, or failure with an error text. A failure of a system call also
// carries the system's error code, so a caller can tell a file that is busy
// for a moment from one that can never be written; 0 when there is none.
class [[nodiscard]] Status {
 public:
  static Status success() { return Status(); }
  static Status failure(std::string text, std::uint32_t system_code = 0) {
    return Status(std::move(text), system_code);
  }

  bool ok() const { return !error_; }
  // The error text; empty on success.
  const std::string& error() const { static const std::string none; return error_ ? *error_ : none; }
  std::uint32_t system_code() const { return system_code_; }

 private:
  Status() = default;
  Status(std::string text, std::uint32_t system_code) : error_(std::move(text)), system_code_(system_code) {}
  std::optional<std::string> error_;
  std::uint32_t system_code_ = 0;
};

// A value, or failure with an error text.
template <class T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  Expected(Status failed) : error_(failed.error()), system_code_(failed.system_code()) {}  // NOLINT: takes a failed Status

  bool ok() const { return value_.has_value(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  const std::string& error() const { return error_; }
  Status status() const { return ok() ? Status::success() : Status::failure(error_, system_code_); }

 private:
  std::optional<T> value_;
  std::string error_;
  std::uint32_t system_code_ = 0;
};

// The boundary of the few places nothing may be thrown across: the
// transactions, the worker thread, the process entry. Runs the operation
// and returns its result; an exception that leaves it becomes a failure:
// std::bad_alloc "out of memory" (short enough to need no allocation), any
// other standard exception its what() text.
template <class Operation>
Status without_exceptions(Operation&& operation) noexcept {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return Status::failure("out of memory");
  } catch (const std::exception& e) {
    try {
      return Status::failure(e.what());
    } catch (...) {
      return Status::failure("out of memory");
    }
  } catch (...) {
    return Status::failure("unknown error");
  }
}

}  // namespace setup
