#include "pellory/core/progressbarmodel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "lib/lineproto/control.h"
#include "pellory/core/format.h"

namespace pellory {

namespace {

// The texts are looked up under the class name alone, as the catalogues file them.
QString trModel(const char* text) { return QCoreApplication::translate("ProgressBarModel", text); }

qint64 nowUnix() { return QDateTime::currentSecsSinceEpoch(); }

// The follow-up to a job child that ended badly: its account's "complete-ended-jobs",
// with the job it named, so that a record its process could not complete does not
// stay running. None for a command without an account and a password line.
std::optional<CommandInput> endedJobsCommand(const CommandInput& job, const QString& jobRef) {
  const QStringList& a = job.args;
  auto valueOf = [&a](const QString& flag) -> std::optional<QString> {
    const qsizetype i = a.indexOf(flag);
    if (i < 0 || i + 1 >= a.size()) return std::nullopt;
    return a.at(i + 1);
  };
  const auto user = valueOf(QStringLiteral("-Username"));
  const auto server = valueOf(QStringLiteral("-Server"));
  if (a.value(0) != QLatin1String("cmd") || !user || !server || !a.contains(QStringLiteral("-PasswordOnStdin"))) {
    return std::nullopt;
  }
  CommandInput in;
  in.args = QStringList{"cmd", "-Action", "complete-ended-jobs", "-Username", *user, "-Server", *server};
  if (!jobRef.isEmpty()) in.args << QStringLiteral("-Job") << jobRef;
  in.args << QStringLiteral("-PasswordOnStdin");
  const qsizetype end = job.stdinBytes.indexOf('\n');
  in.stdinBytes = end < 0 ? job.stdinBytes : job.stdinBytes.left(end);
  return in;
}

double readNumber(QStringView text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0;
}

qint64 readInteger(QStringView text) {
  bool ok = false;
  const qint64 v = text.toLongLong(&ok);
  return ok ? v : 0;
}

// A byte count that the engine may print with a fraction: cut to a whole count, and kept
// inside the range of a count so that a wild figure cannot overflow the conversion.
qint64 readWholeCount(QStringView text) {
  const double v = readNumber(text);
  if (v >= 9.2e18) return std::numeric_limits<qint64>::max();
  if (v <= -9.2e18) return std::numeric_limits<qint64>::min();
  return static_cast<qint64>(v);
}

// The item numbers are shown one higher than the line's figures; the largest figure stays.
qint64 shownNumber(qint64 n) { return n == std::numeric_limits<qint64>::max() ? n : n + 1; }

QString countsText(const QString& percent, qint64 itemsDone, qint64 bytesDone, qint64 itemsTotal, qint64 bytesTotal) {
  return trModel("[%1] Item %2 (%3) of %4 (%5)")
      .arg(percent)
      .arg(shownNumber(itemsDone))
      .arg(formatByteSize(bytesDone))
      .arg(shownNumber(itemsTotal))
      .arg(formatByteSize(bytesTotal));
}

}  // namespace

ProgressBarModel::ProgressBarModel(const QString& title, const QString& detail, QObject* parent)
    : QObject(parent), title(title), detail(detail), key(newGuid()) {}

void ProgressBarModel::start(const CommandInput& input) {
  auto* worker = new CommandWorker();
  // Standard output and standard error each get their own framing: a line is read only
  // once it is complete, whatever the sizes of the reads.
  auto out = std::make_shared<LineBuffer>();
  auto err = std::make_shared<LineBuffer>();
  auto handle = [this](const QByteArray& line) {
    if (!line.isEmpty()) handleOutputLine(QString::fromUtf8(line));
  };
  connect(worker, &CommandWorker::gotStdout, this, [out, handle](const QByteArray& chunk) { out->feed(chunk, handle); });
  connect(worker, &CommandWorker::gotStderr, this, [err, handle](const QByteArray& chunk) { err->feed(chunk, handle); });
  connect(worker, &CommandWorker::gotCommandCompleted, this, [this, out, err, handle](const CommandOutput& output) {
    handle(out->takeRest());
    handle(err->takeRest());
    commandFinished(output);
  });
  // The worker goes once it has reported, also when the model went first.
  connect(worker, &CommandWorker::gotCommandCompleted, worker, &QObject::deleteLater);

  terminationKey = input.env.value(QStringLiteral("QUARN_TERMINATE"));
  // A child that ends badly may not have completed its job's record (killed, or its
  // completion failed): the follow-up completes it, unless it did.
  connect(worker, &CommandWorker::gotCommandCompleted, this, [this, input](const CommandOutput& output) {
    if (output.exitCode == 0) return;
    auto follow = endedJobsCommand(input, jobRef);
    if (!follow) return;
    auto* completer = new CommandWorker();
    connect(completer, &CommandWorker::gotCommandCompleted, completer, &QObject::deleteLater);
    completer->runCommand(*follow);
  });
  commandStarted();
  worker->runCommand(input);
}

void ProgressBarModel::moveBar(double newValue, double newMaximum, bool instant) {
  value = newValue;
  maximum = newMaximum;
  emit progressBarMoved(instant);
}

void ProgressBarModel::commandStarted() {
  scaleMax = 100;
  moveBar(0, 100, true);
  statusText = trModel("Starting...");
  etaText = QStringLiteral("-");
  itemsText = QStringLiteral("-");
  speedText = QStringLiteral("-");
  itemsTotalSeen = bytesTotalSeen = -1;
  errorsSeen.clear();
  emit textUpdated();
  started = true;
  startTime = nowUnix();
  finished = false;
  failed = false;
  cancelled = false;
  cancelFailed = false;
  exitCode = 0;
  endTime = 0;
  emit didStart();
}

void ProgressBarModel::commandFinished(pellory::CommandOutput output) {
  exitCode = output.exitCode;
  cancelled = cancelAttempted && !cancelFailed;
  failed = output.exitCode != 0 || cancelled;
  if (cancelled) {
    // The bar stays where the job got to; it did not complete.
    statusText = trModel("Cancelled");
    emit textUpdated();
    if (maximum == 0) moveBar(0, scaleMax, true);
    else emit progressBarMoved(true);
  } else if (failed) {
    // What the child said on its way out is the reason; without it the exit code is all
    // there is. The bar stays where the job got to.
    const QString reason = QString::fromUtf8(output.stderrBytes).trimmed();
    statusText = reason.isEmpty() ? trModel("Failed (exit code %1)").arg(output.exitCode) : reason;
    emit textUpdated();
    if (maximum == 0) moveBar(0, scaleMax, true);
    else emit progressBarMoved(true);
  } else {
    if (itemsTotalSeen >= 0) {
      itemsText = countsText(QStringLiteral("100%"), itemsTotalSeen, bytesTotalSeen, itemsTotalSeen, bytesTotalSeen) +
                  errorsSeen;
      emit textUpdated();
    }
    moveBar(100, 100, true);
  }
  finished = true;
  endTime = nowUnix();
  emit didFinish();
}

void ProgressBarModel::commandText(QByteArray chunk) {
  qsizetype end = chunk.size();
  while (end > 0 && chunk.at(end - 1) == '\n') --end;
  if (end == 0) return;
  chunk.truncate(end);
  for (const QByteArray& piece : chunk.split('\n')) handleOutputLine(QString::fromUtf8(piece));
}

void ProgressBarModel::handleLineBatch(const QByteArray& lines) {
  namespace control = lib::lineproto::control;
  static const std::string kProgress = control::Text(control::kProgress, {});
  static const std::string kLasting[] = {control::Text(control::kMax, {}), control::Text(control::kSet, {}),
                                         control::Text(control::kJobRef, {}), control::Text(control::kRange, {})};
  auto startsWith = [](const char* p, qsizetype n, const std::string& prefix) {
    return std::string_view(p, static_cast<size_t>(n)).starts_with(prefix);
  };
  auto keepsItsEffect = [&](const char* p, qsizetype n) {
    return std::any_of(std::begin(kLasting), std::end(kLasting),
                       [&](const std::string& k) { return startsWith(p, n, k); });
  };
  // Walking back from the end: once a complete progress line is ahead, an earlier
  // progress line or log text is fully replaced by it (both set the status, and a progress
  // line sets every text and the position). The other CONTROL lines are always read: the
  // scale, range and job reference they set outlast a progress line.
  std::vector<std::pair<qsizetype, qsizetype>> kept;  // (start, size), last line first
  bool progressAhead = false;
  const char* base = lines.constData();
  qsizetype end = lines.size();
  if (end > 0 && base[end - 1] == '\n') --end;
  while (end >= 0) {
    const void* lf = end > 0 ? memrchr(base, '\n', static_cast<size_t>(end)) : nullptr;
    const qsizetype at = lf ? static_cast<const char*>(lf) - base + 1 : 0;
    const char* p = base + at;
    const qsizetype n = end - at;
    if (startsWith(p, n, kProgress)) {
      // A short one does nothing at all.
      if (!progressAhead && std::count(p + kProgress.size(), p + n, '|') >= 10) {
        kept.emplace_back(at, n);
        progressAhead = true;
      }
    } else if (!progressAhead || keepsItsEffect(p, n)) {
      kept.emplace_back(at, n);
    }
    if (at == 0) break;
    end = at - 1;
  }
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    handleOutputLine(QString::fromUtf8(base + it->first, static_cast<int>(it->second)));
  }
}

void ProgressBarModel::handleOutputLine(const QString& line) {
  namespace control = lib::lineproto::control;
  // Each line's name and the space before its value; the values are read leniently.
  auto prefix = [](std::string_view name) { return QString::fromStdString(control::Text(name, {})); };
  static const QString kMax = prefix(control::kMax);
  static const QString kSet = prefix(control::kSet);
  static const QString kJobRef = prefix(control::kJobRef);
  static const QString kRange = prefix(control::kRange);
  static const QString kProgress = prefix(control::kProgress);

  if (line.startsWith(kMax)) {
    scaleMax = readNumber(QStringView(line).mid(kMax.size()));
    moveBar(0, scaleMax, true);
  } else if (line.startsWith(kSet)) {
    moveBar(readNumber(QStringView(line).mid(kSet.size())), scaleMax, false);
  } else if (line.startsWith(kJobRef)) {
    jobRef = line.mid(kJobRef.size());
  } else if (line.startsWith(kRange)) {
    const auto parts = QStringView(line).mid(kRange.size()).split(QLatin1Char(' '));
    if (parts.size() >= 2) {
      rangeLow = readNumber(parts[0]);
      rangeHigh = readNumber(parts[1]);
    }
  } else if (line.startsWith(kProgress)) {
    handleProgressLine(line.mid(kProgress.size()));
  } else if (line.isEmpty()) {
    statusText = line;
    emit textUpdated();
  } else {
    // A line that writes over itself (a child's progress shown in place, "10%\r20%") is
    // each of its states in turn, the last one staying as a terminal would show it: a
    // view that lists the texts gets every one, none run into the next. A state is text
    // whatever it holds: only a whole line is read for a control line.
    for (const QString& state : overwrittenStates(line)) {
      statusText = state;
      emit textUpdated();
    }
  }
}

void ProgressBarModel::handleProgressLine(const QString& rest) {
  const auto f = QStringView(rest).split(QLatin1Char('|'));
  if (f.size() < 11) return;

  speedText = leftToRight(localSizeText(f[2].toString() + QStringLiteral("/s")));
  const qint64 bytesDone = readInteger(f[3]);
  const qint64 bytesTotal = readInteger(f[4]);
  const qint64 itemsDone = readInteger(f[5]);
  const qint64 itemsTotal = readInteger(f[6]);
  const qint64 errorCount = readInteger(f[7]);
  const QString errors = errorCount == 0   ? QString()
                         : errorCount == 1 ? QStringLiteral(" ") + trModel("1 error")
                                           : QStringLiteral(" ") + trModel("%1 errors").arg(f[7]);

  if (itemsDone <= itemsTotal && bytesDone <= bytesTotal) {
    itemsText = countsText(f[1].toString(), itemsDone, bytesDone, itemsTotal, bytesTotal) + errors;
    itemsTotalSeen = itemsTotal;
    bytesTotalSeen = bytesTotal;
    errorsSeen = errors;
    double done = static_cast<double>(bytesDone);
    double total = static_cast<double>(bytesTotal);
    if (bytesTotal == 0 && itemsTotal > 0) {
      done = static_cast<double>(itemsDone);
      total = static_cast<double>(itemsTotal);
    }
    const double ratio = total == 0 ? 0 : done / total;
    moveBar(rangeLow + ratio * (rangeHigh - rangeLow), scaleMax, false);
    etaText = f[10].toString();
  } else {
    itemsText = trModel("Item %1 (%2)").arg(shownNumber(itemsDone)).arg(formatByteSize(bytesDone)) + errors;
    etaText = QStringLiteral("-");
    moveBar(0, 0, true);
  }

  transferText = trModel("Sent %1, Received %2")
                     .arg(formatByteSize(readWholeCount(f[8])), formatByteSize(readWholeCount(f[9])));
  statusText = cancelAttempted ? trModel("Cancelling...") : trModel("Working...");
  emit textUpdated();
}

}  // namespace pellory
