// The user's edits to the profile as a list of recorded changes, not as a whole copy.
// The server owns the profile and moves under the GUI (other computers, jobs that seal a
// vault's key or import items), so what the GUI holds is what the user did: the members
// set, the records added or removed, the entries added to or taken from a list. That
// list is applied again over each newer profile the server hands out.
//
// A change states what the member was when the user made it. Applied over a profile in
// which another side changed that member, or deleted the record it belongs to, it is a
// conflict: the other side's state stands, the change is dropped and the user is told in
// words. Lists (addresses, includes and exclusions, schedules, retention ranges, the
// commands run before and after) are changed entry by entry, so that entries two
// computers added both stay; an entry the user edited is that entry changed, and a
// conflict when the other side changed or removed it meanwhile. A record's time of
// change is the manager's stamp (`Kind::Stamp`), laid on the records whose changes are
// still held after an application: never a change of the user's, never a conflict. The rules between records are decided in one place after
// every application (`settleRecords`).
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>

#include "pellory/core/profilerecords.h"

namespace pellory::profilechanges {

// The keys from the top of the profile down to a member.
using Path = QStringList;

struct Change {
  enum class Kind {
    Set,           // one member: `was` before, `value` after (Undefined: not there)
    AddRecord,     // a record of Sources, Destinations or BackupRules: `value`
    RemoveRecord,  // that record, which was `was`
    EditList,      // a list: `was` and `value` are the list before and after
    Stamp,         // the manager's time of a change to the record at `path`: `value`
  };
  Kind kind = Kind::Set;
  Path path;
  QJsonValue was = QJsonValue(QJsonValue::Undefined);
  QJsonValue value = QJsonValue(QJsonValue::Undefined);
  // For a list kept as numbered members of an object (an item's "INCLUDE-…" entries):
  // the members' prefix; `was` and `value` are then objects of those members.
  QString prefix;
  // The record as the user knew it when making the change ("Protected Item "Alpha
  // files""), for the words of a conflict.
  QString record;
  // Order of recording: a save that stored the changes up to one leaves the later held.
  quint64 seq = 0;

  QJsonObject toJson() const;
  static Change fromJson(const QJsonObject& o);
  bool operator==(const Change&) const = default;
};

// The changes that lead from `opened` to `edited`, both the member at `at` (an empty
// path: the whole profile). What is equal on both sides is no change. A record that one
// side lacks (absent from a profile, or given as an empty object at a record's path) is
// one addition or one removal, named (`Change::record`) by its own name where the record
// alone tells it.
QList<Change> changesBetween(const QJsonObject& opened, const QJsonObject& edited, const Path& at = {});

struct Applied {
  QJsonObject object;
  // The changes still held: those that met a conflict are dropped.
  QList<Change> kept;
  // One sentence per conflict, in the words the user knows the records by.
  QStringList conflicts;
};

// Applies the changes in order over the server's profile `theirs`, then settles the
// rules between records. `shown` is the profile the user saw before: the names of
// records that are gone are taken from it.
Applied apply(const QJsonObject& theirs, const QList<Change>& changes, const QJsonObject& shown = {});

// The rules between records, after changes were applied over `theirs`: a backup rule
// whose Protected Item is gone goes; one whose Storage Vault is gone stays, as the
// server's profile keeps it, so that the user sees it and can point it elsewhere; but a
// rule that the held changes added or pointed at a vault which is gone (another computer
// deleted it) is a conflict: the rule stays as the server has it, and the changes to it
// are dropped.
void settleRecords(QJsonObject& applied, const QJsonObject& theirs, QList<Change>& kept, QStringList& conflicts,
                   const QJsonObject& shown);

// "Protected Item "Alpha files"", "Storage Vault "Office"", or the account's settings:
// the record of `path` in the words the user knows it by, looked up in `profile`.
QString recordText(const QJsonObject& profile, const Path& path);
// The same words for a record of Sources or Destinations by its name, for a record no
// profile holds any more (one deleted elsewhere while its editor was open here).
QString recordText(const QString& map, const QString& name);

}  // namespace pellory::profilechanges
