/*
 * Turns an account and a selection into the arguments and standard input of one child run, and
 * takes the child's printed profile apart again. Each builder starts its arguments with the same
 * account part and appends its own flags. Restore and removal join their paths to the password in
 * one shared step, which yields nothing when a value holds a line break. The record still carries
 * its full arguments then, so a caller needs the matching refusal text to learn why the input is
 * empty.
 */
#include "pellory/core/profilecommands.h"

#include <algorithm>

#include <QCoreApplication>
#include <QJsonDocument>

namespace pellory {

namespace {

QStringList accountArgs(const char* action, const SessionCredentials& c) {
  return {"cmd", "-Action", action, "-Username", c.Username, "-Server", c.Server};
}

// Searching raw bytes is exact for UTF-8 too: no byte of a multibyte character equals a line feed
// or carriage return.
bool bytesHoldLineBreak(const QByteArray& bytes) { return bytes.contains('\n') || bytes.contains('\r'); }

// pathText must contain %1 and be marked for translation by the caller under this same context, or
// the lookup finds no translation.
QString lineBreakRefusal(const SessionCredentials& c, const QByteArrayList& paths, const char* pathText) {
  // The password is checked first, so its message wins even when a path is broken as well.
  if (holdsLineBreak(c.Password)) {
    return QCoreApplication::translate("utilQuarn", "The password holds a line break and cannot be passed on.");
  }
  for (const QByteArray& p : paths) {
    if (!bytesHoldLineBreak(p)) continue;
    QString shown = QString::fromUtf8(p);
    // The breaks are spelled out so that the message itself stays one line. The decoded text is
    // for display only; bytes that are not UTF-8 are lost in it.
    shown.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return QCoreApplication::translate("utilQuarn", pathText).arg(QLatin1Char('"') + shown + QLatin1Char('"'));
  }
  return QString();
}


}  // namespace

QByteArray passwordAndLines(const SessionCredentials& c, const QByteArrayList& lines) {
  if (holdsLineBreak(c.Password) || std::any_of(lines.begin(), lines.end(), bytesHoldLineBreak)) return QByteArray();
  QByteArray in = c.Password.toUtf8();
  if (lines.isEmpty()) return in;
  // Each pass first ends the line before it: "secret" with "/a" and "/b" becomes "secret\n/a\n/b"
  // here, and the feed after the loop closes the last path.
  for (const QByteArray& l : lines) {
    in.append('\n');
    in.append(l);
  }
  in.append('\n');
  return in;
}

QByteArray passwordAndLines(const SessionCredentials& c, const QStringList& lines) {
  QByteArrayList bytes;
  bytes.reserve(lines.size());
  for (const QString& l : lines) bytes.append(l.toUtf8());
  return passwordAndLines(c, bytes);
}

bool holdsLineBreak(const QString& text) {
  return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

QString restoreLineBreakRefusal(const SessionCredentials& c, const QByteArrayList& paths) {
  return lineBreakRefusal(
      c, paths, QT_TRANSLATE_NOOP("utilQuarn",
                                  "The file name %1 holds a line break and cannot be selected; restore its folder instead."));
}

QString removeLineBreakRefusal(const SessionCredentials& c, const QByteArrayList& paths) {
  return lineBreakRefusal(
      c, paths, QT_TRANSLATE_NOOP("utilQuarn", "The file name %1 holds a line break and cannot be selected for removal."));
}

CommandInput makeGetProfileCommand(const SessionCredentials& c) {
  CommandInput in;
  in.args = accountArgs("get-profile", c) << "-PasswordOnStdin";
  in.stdinBytes = c.Password.toUtf8();
  return in;
}

CommandInput makeGetProfileWithHashCommand(const SessionCredentials& c) {
  CommandInput in = makeGetProfileCommand(c);
  in.args << QStringLiteral("-ExtraData") << QString::fromLatin1(kProfileHashRequest);
  return in;
}

CommandInput makeSetProfileCommand(const SessionCredentials& c, const UserProfileConfig& profile) {
  CommandInput in;
  in.args = accountArgs("set-profile", c) << "-PasswordOnStdin";
  in.stdinBytes = c.Password.toUtf8();
  in.stdinBytes.append('\n');
  // Compact form keeps the profile on one line, since JSON escapes line breaks inside strings.
  in.stdinBytes.append(QJsonDocument(toJson(profile)).toJson(QJsonDocument::Compact));
  return in;
}

CommandInput makeSetProfileCommand(const SessionCredentials& c, const UserProfileConfig& profile,
                                   const QString& basedOnHash) {
  CommandInput in = makeSetProfileCommand(c, profile);
  if (!basedOnHash.isEmpty()) in.args << QStringLiteral("-ExtraData") << basedOnHash;
  return in;
}

QStringList restoreOptionsArgs(const RestoreJobAdvancedOptions& o) {
  QStringList a{"-RestoreType", QString::number(o.Type)};
  // Type 1 and unknown types send the type alone, so a DestPath left over from another choice is
  // ignored.
  switch (o.Type) {
    case 0:
      a << "-RestoreDestPath" << o.DestPath
        << QStringLiteral("-RestoreOverwriteExistingFiles=%1").arg(o.OverwriteExistingFiles ? "true" : "false");
      break;
    case 2:
    case 3:
      a << "-RestoreDestPath" << o.DestPath;
      break;
    default:
      break;
  }
  return a;
}

CommandInput makeRestoreCommand(const SessionCredentials& c, const RestoreJobAdvancedOptions& o,
                                const QString& sourceId, const QString& destinationId, const QString& snapshotId,
                                const QByteArrayList& paths, const KnownCounts& counts) {
  CommandInput in;
  in.stdinBytes = passwordAndLines(c, paths);
  in.args = accountArgs("restore", c) << "-Destination" << destinationId << "-Source" << sourceId << "-Snapshot"
                                      << snapshotId << "-PasswordOnStdin";
  // The flag decides, not the numbers: known counts of zero are still sent as "0".
  if (counts.known) {
    in.args << "-KnownFileCount" << QString::number(counts.fileCount) << "-KnownByteCount"
            << QString::number(counts.byteCount) << "-KnownDirCount" << QString::number(counts.dirCount);
  }
  in.args << restoreOptionsArgs(o);
  return in;
}

// Here the paths come before snapshotId, unlike in makeRestoreCommand, and the flag is spelled
// "-Snapshotid". The ids are all QString, so swapped ones still compile.
CommandInput makeRemoveFilesCommand(const SessionCredentials& c, const QString& sourceId,
                                    const QString& destinationId, const QByteArrayList& paths,
                                    const QString& snapshotId) {
  CommandInput in;
  in.stdinBytes = passwordAndLines(c, paths);
  in.args = accountArgs("remove", c) << "-Source" << sourceId << "-Destination" << destinationId << "-Snapshotid"
                                     << snapshotId << "-PasswordOnStdin";
  return in;
}

ProfileOutput splitProfileHash(const QByteArray& stdoutBytes) {
  ProfileOutput out{stdoutBytes, {}};
  // The hash line is the last line; a profile's own text never starts a line with it,
  // since torvik indents every member of the object.
  const QByteArray prefix = QByteArray("\n") + kProfileHashLinePrefix;
  // Only this copy loses its line ends; without a hash line the body is returned exactly as
  // received.
  QByteArray text = stdoutBytes;
  while (text.endsWith('\n') || text.endsWith('\r')) text.chop(1);
  int at = text.lastIndexOf(prefix);
  int start = at + 1;
  // With no profile before it, the hash line has no line feed in front and the search above misses
  // it.
  if (at < 0 && text.startsWith(kProfileHashLinePrefix)) at = start = 0;
  if (at < 0) return out;
  // sizeof counts the terminating zero, hence the minus one: the prefix is 12 characters, so
  // "ProfileHash h2" is read from offset 12.
  out.hash = QString::fromUtf8(text.mid(start + int(sizeof(kProfileHashLinePrefix)) - 1)).trimmed();
  // The cut is at the line feed before the hash line, so the body does not keep that feed.
  out.body = text.left(at);
  return out;
}

}  // namespace pellory
