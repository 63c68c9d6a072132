// The texts of the main window's lists that depend on more than one record.
#pragma once

#include <QString>

#include "pellory/profilerecords.h"

namespace pellory {

// The second line of a Protected Item's row (rich text): its next scheduled run, a
// comma and its last job's status, grey with the parts that need attention in red.
// Both parts are escaped, so names and texts show as they are.
QString sourceRowBottomText(const UserProfileConfig& profile, const QString& sourceId, qint64 now);

}  // namespace pellory
