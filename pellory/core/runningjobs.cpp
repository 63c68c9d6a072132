#include "pellory/core/runningjobs.h"

#include <algorithm>
#include <utility>

#include "pellory/core/profilemanager.h"

namespace pellory {

RunningJobs::RunningJobs(QObject* parent) : QObject(parent) {
  outputTimer_.setSingleShot(true);
  outputTimer_.setInterval(kOutputIntervalMs);
  connect(&outputTimer_, &QTimer::timeout, this, &RunningJobs::flushOutput);
}

RunningJobs::~RunningJobs() = default;

ProgressBarModelPtr RunningJobs::add(const QString& sourceId, const QString& vaultId, bool show) {
  auto model = std::make_shared<ProgressBarModel>(sourceId, vaultId);
  jobs_.append(model);
  connect(model.get(), &ProgressBarModel::didFinish, this, [this, weak = std::weak_ptr<ProgressBarModel>(model)] {
    if (const ProgressBarModelPtr m = weak.lock()) ended(m);
  });
  const bool shown = show || showNext_;
  showNext_ = false;
  emit added(model, shown);
  return model;
}

ProgressBarModelPtr RunningJobs::start(const CommandInput& command, const QString& sourceId, const QString& vaultId) {
  lastCommand = command;
  ProgressBarModelPtr model = add(sourceId, vaultId, true);
  model->start(command);
  return model;
}

void RunningJobs::ended(const ProgressBarModelPtr& model) {
  for (auto it = relayed_.begin(); it != relayed_.end(); ++it) {
    if (it->model != model) continue;
    relayed_.erase(it);
    break;
  }
  // A job may have written the profile on the server (a vault's first backup seals its
  // key).
  ProfileManager::instance()->jobEnded();
  emit finished(model);
}

ProgressBarModelPtr RunningJobs::addRelayed(const QByteArray& ref, const QString& sourceId) {
  if (relayed_.contains(ref)) return nullptr;
  ProgressBarModelPtr model = add(sourceId, QString(), false);
  relayed_.insert(ref, Relayed{model, {}});
  model->commandStarted();
  return model;
}

ProgressBarModelPtr RunningJobs::relayed(const QByteArray& ref) const {
  const auto it = relayed_.constFind(ref);
  return it == relayed_.cend() ? nullptr : it->model;
}

QList<QByteArray> RunningJobs::relayedRefs() const {
  QList<QByteArray> refs = relayed_.keys();
  std::sort(refs.begin(), refs.end());
  return refs;
}

void RunningJobs::relayOutput(const QByteArray& ref, const char* text, qsizetype size) {
  const auto it = relayed_.find(ref);
  if (it == relayed_.end()) return;
  if (it->pending.isEmpty()) {
    withOutput_.append(it.key());
    // A reserved buffer keeps its memory when it is emptied: a busy job's buffer is not
    // given back and grown again every interval.
    if (it->pending.capacity() == 0) it->pending.reserve(4096);
  }
  it->pending.append(text, size);
  it->pending.append('\n');
  if (!outputTimer_.isActive()) outputTimer_.start();
}

void RunningJobs::endRelayed(const QByteArray& ref, std::optional<int> exitCode) {
  const auto it = relayed_.find(ref);
  if (it == relayed_.end()) return;
  const ProgressBarModelPtr model = it->model;
  // What the job said before its end is read first.
  const QByteArray pending = std::exchange(it->pending, {});
  if (!pending.isEmpty()) model->handleLineBatch(pending);
  model->commandFinished(CommandOutput{exitCode.value_or(1), {}, {}});
}

void RunningJobs::flushOutput() {
  outputTimer_.stop();
  for (const QByteArray& ref : std::exchange(withOutput_, {})) {
    // A job that ended meanwhile had its output read at its end.
    auto it = relayed_.find(ref);
    if (it == relayed_.end() || it->pending.isEmpty()) continue;
    // The model's views never reach back into the list, so the buffer stays put.
    const ProgressBarModelPtr model = it->model;
    model->handleLineBatch(it->pending);
    it->pending.resize(0);
  }
}

void RunningJobs::remove(const ProgressBarModelPtr& model) {
  // The caller's reference may be the list's own: it is kept until the views have let go.
  const ProgressBarModelPtr keep = model;
  if (!jobs_.removeAll(keep)) return;
  emit removed(keep);
}

void RunningJobs::clear() {
  outputTimer_.stop();
  withOutput_.clear();
  relayed_.clear();
  jobs_.clear();
}

bool RunningJobs::contains(const QString& key) const {
  for (const ProgressBarModelPtr& m : jobs_) {
    if (m->key == key) return true;
  }
  return false;
}

}  // namespace pellory
