// The texts of the main window's lists that depend on more than one record.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "pellory/core/profilerecords.h"

namespace pellory {

// The second line of a Protected Item's row (rich text): its next scheduled run, a
// comma and its last job's status, grey with the parts that need attention in red.
// Both parts are escaped, so names and texts show as they are.
// nextRuns: the item's earliest next runs (upcomingBackupRuns). waits: a change of the
// user's to the item or its rules is held, not stored on the server yet; the line says so
// first.
QString sourceRowBottomText(const SourceConfig& source, const QList<QPair<QString, qint64>>& nextRuns,
                            bool waits = false);

}  // namespace pellory
