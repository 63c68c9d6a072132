// One torvik child for one answer: started on a worker of its own, which goes once it
// has reported (or with its owner, taking a still running child with it).
#pragma once

#include <QObject>

#include <functional>

#include "pellory/core/commandworker.h"

namespace pellory::vaults {

void runOnce(QObject* owner, const CommandInput& input, std::function<void(const CommandOutput&)> done);

// The output of a failed child as error details: the two streams in the given order,
// as text up to the first zero byte.
QString outputDetails(const QByteArray& first, const QByteArray& second);

}  // namespace pellory::vaults
