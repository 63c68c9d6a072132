// Whether a retention policy can be applied as its values say.
#pragma once

#include "lib/errors/errors.h"
#include "libquarn/retention.h"

namespace libquarn {

// Why the range cannot be applied: a negative count among the fields its type uses, a
// day of the month not 1 to 31, a weekday not 0 to 6. Read literally, each would keep
// nothing and so remove every backup.
lib::Error CheckRetentionRange(const RetentionRange& r);
// The first range of a keep-only-ranges policy that fails its check; none for a policy
// that keeps everything.
lib::Error CheckRetentionPolicy(const RetentionPolicy& p);

}  // namespace libquarn
