// Must not build: it drops an error (with QUARN_PROBE_ERROR) or a result. Built only by
// the tests BuildRules.ADroppedErrorFailsTheBuild and BuildRules.ADroppedResultFailsTheBuild,
// each of which passes when the compiler refuses its probe for exactly that reason.
#include "lib/errors/errors.h"

namespace {

[[maybe_unused]] lib::Error MayFail() { return lib::errors::New("failed"); }
[[maybe_unused]] lib::Result<int> MayGive() { return 1; }

}  // namespace

void Drops() {
#ifdef QUARN_PROBE_ERROR
  MayFail();
#else
  MayGive();
#endif
}
