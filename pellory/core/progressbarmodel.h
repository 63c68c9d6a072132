// The GUI's model of one running job: its texts, its bar position, its start and end.
// It is fed either by a torvik child that the model starts itself, or with the job lines
// that the dispatcher relays for a job it runs. It reads the "CONTROL" lines of the job
// runtime and the engine's progress line; any other line becomes the status text. Views
// (a job row's slim bar, the job window) follow it through its signals. Main thread only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

#include "pellory/core/commandworker.h"
#include "pellory/core/linebuffer.h"

namespace pellory {

class ProgressBarModel : public QObject {
  Q_OBJECT

 public:
  explicit ProgressBarModel(const QString& title = QString(), const QString& detail = QString(),
                            QObject* parent = nullptr);

  qint64 startTime = 0;  // Unix seconds
  qint64 endTime = 0;    // 0 while running
  double value = 0;
  double maximum = 0;  // 0 with value 0: the position is unknown
  QString title;
  QString detail;
  QString statusText;
  QString etaText = QStringLiteral("-");
  QString itemsText = QStringLiteral("-");
  QString speedText = QStringLiteral("-");
  QString transferText = QStringLiteral("-");
  bool started = false;
  bool finished = false;
  bool cancelAttempted = false;
  // The cancel asked for reached nothing (the user was told): the job went on.
  bool cancelFailed = false;
  // A child that could not be started or that ended with a non-zero exit code: the bar
  // must not read as a success.
  bool failed = false;
  // Ended after the user asked to cancel it: it shows as cancelled (and failed), whatever
  // its exit code; a cancelled job's runtime still ends with 0.
  bool cancelled = false;
  qint32 exitCode = 0;
  QString jobRef;
  QString terminationKey;
  QString key;
  double scaleMax = 100;
  double rangeLow = 0;
  double rangeHigh = 0;
  // The totals of the last progress line that knew them (-1: none yet) and its error
  // count's text: a job that succeeds ends its line on them.
  qint64 itemsTotalSeen = -1;
  qint64 bytesTotalSeen = -1;
  QString errorsSeen;

  // Runs the command for this model; the model follows it to its end.
  void start(const CommandInput& input);
  // One line of the job's output.
  void handleOutputLine(const QString& line);
  // Many lines at once (each ended by a line feed), with the same end state as reading
  // them one by one: a line whose every effect a later progress line replaces is not
  // read at all. A busy job's output so costs one update per batch, not one per line.
  void handleLineBatch(const QByteArray& lines);

 signals:
  void progressBarMoved(bool instant);
  void textUpdated();
  void didStart();
  void didAttemptCancel();
  void didFinish();

 public slots:
  void commandStarted();
  void commandFinished(pellory::CommandOutput output);
  // Whole lines, as the dispatcher relays them: every line feed ends one.
  void commandText(QByteArray chunk);

 private:
  void handleProgressLine(const QString& rest);
  void moveBar(double newValue, double newMaximum, bool instant);
};

using ProgressBarModelPtr = std::shared_ptr<ProgressBarModel>;

}  // namespace pellory
