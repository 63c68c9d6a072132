// The torvik commands that the GUI core and several windows share: fetching and storing
// the profile, restoring chosen paths of a snapshot and removing them from it. The
// builders only fill the record; the caller runs it. The password is always the first
// line of standard input, never an argument.
#pragma once

#include <QString>
#include <QByteArrayList>
#include <QStringList>

#include "pellory/core/commandworker.h"
#include "pellory/core/profilerecords.h"

namespace pellory {

// The signed-in account.
struct SessionCredentials {
  QString Username;
  QString Password;
  QString Server;
  bool AutoLogin = false;
  QString Language;
};

// The engine's restore options: Type 0 files into DestPath; 1 nowhere; 2 and 3 into the
// input of the program DestPath (one run per file, one tar stream).
struct RestoreJobAdvancedOptions {
  qint64 Type = 0;
  bool OverwriteExistingFiles = false;
  QString DestPath;
};

// What the selection of a restore holds, when known.
struct KnownCounts {
  bool known = false;
  qint64 fileCount = 0;
  qint64 byteCount = 0;
  qint64 dirCount = 0;
};

// "-ExtraData" of "get-profile" that asks for the hash line after the profile, and the
// line's prefix ("set-profile" prints it too, with the new hash).
inline constexpr char kProfileHashRequest[] = "hash";
inline constexpr char kProfileHashLinePrefix[] = "ProfileHash ";

CommandInput makeGetProfileCommand(const SessionCredentials& c);
CommandInput makeSetProfileCommand(const SessionCredentials& c, const UserProfileConfig& profile);
// The same two with the hash the profile copy is based on: "get-profile" reports it and
// "set-profile" stores only over that hash (an empty hash leaves the flag out).
CommandInput makeGetProfileWithHashCommand(const SessionCredentials& c);
CommandInput makeSetProfileCommand(const SessionCredentials& c, const UserProfileConfig& profile,
                                   const QString& basedOnHash);

// The password and each path travel as one line of the child's standard input: a line
// feed or carriage return in one of them would make it other values ("Documents/y" and
// "Documents" of the one file "Documents/y<LF>Documents"). These give the one line that
// refuses such a restore or removal, naming the first such path; empty when it may run.
// The builders below never write such a value: with one, the child gets no input at all.
bool holdsLineBreak(const QString& text);
// Paths are bytes: a name that is not UTF-8 reaches torvik as the bytes it has.
QString restoreLineBreakRefusal(const SessionCredentials& c, const QByteArrayList& paths);
// The password line, then one line per path; the final line feed only when paths follow,
// so that an action that reads nothing more sees the password alone. A value that would
// not arrive as one line gives no input at all: the child then neither signs in nor acts.
QByteArray passwordAndLines(const SessionCredentials& c, const QByteArrayList& lines);
QByteArray passwordAndLines(const SessionCredentials& c, const QStringList& lines);
QString removeLineBreakRefusal(const SessionCredentials& c, const QByteArrayList& paths);

QStringList restoreOptionsArgs(const RestoreJobAdvancedOptions& o);
CommandInput makeRestoreCommand(const SessionCredentials& c, const RestoreJobAdvancedOptions& o,
                                const QString& sourceId, const QString& destinationId, const QString& snapshotId,
                                const QByteArrayList& paths, const KnownCounts& counts);
CommandInput makeRemoveFilesCommand(const SessionCredentials& c, const QString& sourceId,
                                    const QString& destinationId, const QByteArrayList& paths,
                                    const QString& snapshotId);

// Splits "get-profile" or "set-profile" output into the text before the hash line and
// the hash ("" when the output has no such line).
struct ProfileOutput {
  QByteArray body;
  QString hash;
};
ProfileOutput splitProfileHash(const QByteArray& stdoutBytes);

}  // namespace pellory
