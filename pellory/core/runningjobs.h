// The jobs the GUI follows, one list for the whole process: the jobs this GUI runs as
// its own children (a restore, a vault's maintenance, an import) and the jobs the
// dispatcher runs and relays (every scheduled or requested backup). The dispatcher
// listener, the wizards and the main window share it: the wizards add their jobs here,
// the listener feeds the relayed ones, and the main window shows a row for each job the
// list holds. Every job ends through one path, its model's end (`finished`), however it
// was run; it stays in the list, finished, until its row is dismissed or given up for a
// newer one (`remove`). Main thread only.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

#include "pellory/core/commandworker.h"
#include "pellory/core/progressbarmodel.h"

namespace pellory {

class RunningJobs : public QObject {
  Q_OBJECT

 public:
  explicit RunningJobs(QObject* parent = nullptr);
  ~RunningJobs() override;

  // A new job of a Protected Item and/or Storage Vault (either may be empty). With show
  // (or after showNextJob) the windows that list it bring its row into view.
  ProgressBarModelPtr add(const QString& sourceId, const QString& vaultId, bool show);
  // Runs the command as a new job of this GUI, shown at once.
  ProgressBarModelPtr start(const CommandInput& command, const QString& sourceId, const QString& vaultId);
  // The next job added is shown: a job the local service starts at a wizard's request
  // comes back as a relayed one. Off again when the service refused it.
  void showNextJob(bool on) { showNext_ = on; }
  bool showsNextJob() const { return showNext_; }

  // --- the relayed jobs, by the reference the dispatcher's lines carry -------------
  // A job the dispatcher started; null when that job is already followed.
  ProgressBarModelPtr addRelayed(const QByteArray& ref, const QString& sourceId);
  // The relayed job of the reference while it runs, else null.
  ProgressBarModelPtr relayed(const QByteArray& ref) const;
  // One line of a relayed job's output, read by its model within kOutputIntervalMs.
  void relayOutput(const QByteArray& ref, const char* text, qsizetype size);
  // The relayed job ended with the code (none: it did not say, a failure).
  void endRelayed(const QByteArray& ref, std::optional<int> exitCode);
  // Hands the relayed output read so far to the models now.
  void flushOutput();
  // The references of the relayed jobs still running, in their order.
  QList<QByteArray> relayedRefs() const;

  // Forgets the job: its rows go.
  void remove(const ProgressBarModelPtr& model);
  // Forgets every job, without a word to the views (the GUI is going).
  void clear();

  bool contains(const QString& key) const;
  // Every job followed, in the order they came, finished ones too.
  const QList<ProgressBarModelPtr>& list() const { return jobs_; }
  // The command of the last job that start ran.
  CommandInput lastCommand;

  // How long relayed output may wait before its models read it: a busy dispatcher's
  // lines of one interval cost one update per job.
  static constexpr int kOutputIntervalMs = 40;

 signals:
  void added(pellory::ProgressBarModelPtr model, bool show);
  void finished(pellory::ProgressBarModelPtr model);
  void removed(pellory::ProgressBarModelPtr model);

 private:
  void ended(const ProgressBarModelPtr& model);

  QList<ProgressBarModelPtr> jobs_;
  bool showNext_ = false;
  // The relayed jobs still running, and each one's output not yet read.
  struct Relayed {
    ProgressBarModelPtr model;
    QByteArray pending;
  };
  QHash<QByteArray, Relayed> relayed_;
  // Jobs with output waiting, so that an interval visits only those.
  QList<QByteArray> withOutput_;
  QTimer outputTimer_;
};

}  // namespace pellory
