// Must not build under clang's thread-safety analysis: it reads a guarded member
// without its lock. Built only by the test BuildRules.AnUnguardedReadFailsTheClangBuild,
// which passes when clang refuses it for exactly that reason. (g++ sees no attributes
// and would build it.)
#include "lib/sync/thread_safety.h"

namespace {

class Counter {
 public:
  void Add() {
    lib::sync::MutexLock l(mu_);
    ++count_;
  }
  int Count() const { return count_; }

 private:
  mutable lib::sync::Mutex mu_;
  int count_ GUARDED_BY(mu_) = 0;
};

}  // namespace

int ReadsWithoutTheLock() {
  Counter c;
  c.Add();
  return c.Count();
}
