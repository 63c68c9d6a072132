/*
 * Runs one command on a worker made just for it and passes the output to a callback, and turns a
 * failed command's two streams into text for error details.
 */
#include "pellory/vaults/runonce.h"

namespace pellory::vaults {

void runOnce(QObject* owner, const CommandInput& input, std::function<void(const CommandOutput&)> done) {
  auto* worker = new CommandWorker;
  QObject::connect(worker, &CommandWorker::gotCommandCompleted, owner,
                   [worker, done = std::move(done)](const CommandOutput& out) {
                     // Deletion is deferred because the worker is still emitting the signal that
                     // runs this lambda.
                     worker->deleteLater();
                     done(out);
                   });
  QObject::connect(owner, &QObject::destroyed, worker, &QObject::deleteLater);
  worker->runCommand(input);
}

QString outputDetails(const QByteArray& first, const QByteArray& second) {
  QByteArray all = first + second;
  if (const int zero = all.indexOf('\0'); zero >= 0) all.truncate(zero);
  return QString::fromUtf8(all);
}

}  // namespace pellory::vaults
