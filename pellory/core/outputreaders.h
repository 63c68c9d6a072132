// The GUI's readers of what torvik prints: each turns a child's standard output into a
// value that a window then shows, or into the text of the error the window shows
// instead. They hold no widget and keep no state, so that whatever the output (a
// child's output is outside input: the server, a vault and other programs chose its
// contents), a reader ends in a value or an error.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

#include "pellory/core/profilerecords.h"

namespace pellory {

// The records of "list-jobs": an output that is no JSON is the parser's error; any
// JSON that is no list is no jobs.
std::optional<QList<BackupJobDetail>> readJobList(const QByteArray& out, QString& error);
// The record of "job-properties": JSON that is no object is an empty record.
std::optional<BackupJobDetail> readJobProperties(const QByteArray& out, QString& error);

// The profile that "get-profile" printed, with the hash line after it, for the account
// username: a profile of another account is refused.
struct FetchedProfile {
  UserProfileConfig profile;
  QString hash;
};
std::optional<FetchedProfile> readFetchedProfile(const QByteArray& out, const QString& username, QString& error);

// One snapshot as "destination-snapshot-list" lists it; comment is the ID of the
// Protected Item the snapshot belongs to.
struct Engine1Snapshot {
  QString time;
  QString parent;
  QString tree;
  QStringList paths;
  QString comment;
  QString hostname;
  QString username;
};
// The snapshots by ID; members that are no objects are passed over.
std::optional<QMap<QString, Engine1Snapshot>> readSnapshotList(const QByteArray& out, QString& error);

// A name or path as torvik prints it: a text, or {"base64":…} of bytes that are not
// UTF-8. A QString cannot hold those bytes (they read as U+FFFD, the same as a real
// U+FFFD), so the GUI shows the text and names the file to torvik by the bytes.
QByteArray readExactText(const QJsonValue& value);

// One hit of "find"; path and name are for display, pathBytes names the file.
struct Engine1Search {
  QString path;
  QByteArray pathBytes;
  QString name;
  QString type;
  QString mode;
  QString mtime;
  QString atime;
  QString ctime;
  qint64 size = 0;
};
// A hit that is no object is blank; a size beyond the 64-bit range is its bound.
Engine1Search readSearchHit(const QJsonValue& value);
// The hits of "find" by snapshot ID, in the order of the output.
std::optional<QMap<QString, QList<Engine1Search>>> readSearchHits(const QByteArray& out, QString& error);

// One reply of the snapshot browser's engine ("info-server"), one line of its output:
// base64 of a JSON object that answers a request "S <snapshot>" with the snapshot's
// tree, or "T <tree>" with the entries of that tree.
struct TreeEntry {
  QString name;          // for display
  QByteArray nameBytes;  // the name's own bytes
  QString type;     // "dir", "file", "symlink", "winefs", …
  QString subtree;  // a folder's tree
  qint64 mtime = 0;
  qint64 size = 0;
  // A folder's totals, when the listing knows them.
  bool totalsKnown = false;
  qint64 files = 0, bytes = 0, folders = 0;
  bool isFolder() const { return type == QLatin1String("dir"); }
};
struct TreeReply {
  QString request;
  QString tree;               // of an "S" request
  QList<TreeEntry> entries;  // of a "T" request
};
std::optional<TreeReply> readTreeReplyLine(const QByteArray& line, QString& error);

// The products that "import-scan-options" found: ID and name, in ID order; JSON that is
// no object is none.
std::optional<QList<QPair<QString, QString>>> readImportOptions(const QByteArray& out, QString& error);

// The providers that "list-storage-providers" offers: ID and name, by name without
// regard to letter case; JSON that is no object is none.
std::optional<QList<QPair<QString, QString>>> readStorageProviders(const QByteArray& out, QString& error);

// The bucket names of "b2-list-buckets": a list; what is in it but no text is a blank
// name.
std::optional<QStringList> readBucketNames(const QByteArray& out, QString& error);

// The object that the database and virtual-machine browsers print: key → display name.
// JSON that is no object is no items.
std::optional<QMap<QString, QString>> readBrowsedItems(const QByteArray& out, QString& error);

}  // namespace pellory
