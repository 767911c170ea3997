// How the install and uninstall transactions tell their caller how far they
// have come. A transaction calls report() at fixed points, with a fraction
// that never decreases and the message key of the current step; 1.0 comes
// only as the last report of a successful run. A sink returns promptly and
// never calls back into the transaction.
#pragma once

#include "text/text.h"

namespace setup {

struct ProgressSink {
  virtual void report(float progress, Msg step) = 0;

 protected:
  ~ProgressSink() = default;
};

// The sink of the silent modes: reports go nowhere.
struct SilentSink final : ProgressSink {
  void report(float, Msg) override {}
};

}  // namespace setup
