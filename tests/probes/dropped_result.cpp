// Must not build: it drops an error and a result. Built only by the test
// BuildRules.ADroppedResultFailsTheBuild, which passes when the compiler refuses it
// for exactly that reason.
#include "lib/errors/errors.h"

namespace {

lib::Error MayFail() { return lib::errors::New("failed"); }
lib::Result<int> MayGive() { return 1; }

}  // namespace

void DropsBoth() {
  MayFail();
  MayGive();
}
