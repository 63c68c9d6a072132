/*
 * Compares spanned locations and repairs a location together with the whole tree of its members.
 */
#include "libquarn/destinationlocation.h"

namespace libquarn {

bool SpannedDestinationLocation::operator==(const SpannedDestinationLocation& o) const {
  return SpanTargets == o.SpanTargets;
}

void DestinationLocation::Repair() {
  // The size check must come first: for a shorter name the subtraction wraps and substr throws.
  if (S3Server.size() >= kAmazonS3HostSuffix.size() &&
      std::string_view(S3Server).substr(S3Server.size() - kAmazonS3HostSuffix.size()) == kAmazonS3HostSuffix)
    S3Server = kAmazonS3MainEndpoint;
  if (!SpanTargets) SpanTargets.emplace();
  for (auto& m : *SpanTargets) m.Repair();
}

}  // namespace libquarn
