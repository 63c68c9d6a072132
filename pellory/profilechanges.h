// Changes to the profile as changes, not as whole copies: what one side changed from a
// common base, laid over what the other side holds now. The server owns the profile and
// moves under the GUI (other computers, jobs that seal a vault's key or import items),
// so the GUI keeps the user's edits as the difference from the server's profile it last
// had, and lays that difference over each newer profile the server hands out.
//
// The unit of a change is one JSON member: objects are compared member by member down
// to their leaves, a list or a plain value is one member as a whole.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include "pellory/profilerecords.h"

namespace pellory::profilechanges {

// Where both sides changed one member since the base, each to its own value: the keys
// from the top of the object down to that member.
using Path = QStringList;

struct Merged {
  QJsonObject object;
  // The members both sides changed differently, in key order.
  QList<Path> conflicts;
};

enum class Winner { Theirs, Ours };

// Lays the changes that lead from base to ours over theirs. A member only ours changed
// takes our value, one only theirs changed keeps theirs; where both changed it to
// different values, the winner's value stands and the member is reported.
Merged layOver(const QJsonObject& base, const QJsonObject& ours, const QJsonObject& theirs,
               Winner winner = Winner::Theirs);

// What an editor commits at Save: the members the user changed since the editor took
// its copy (opened), laid over the record as it stands now, so that what the editor
// does not edit, or did not change (a vault's key sealed by a backup meanwhile, the
// last job's figures), stays as the server has it. The user's edit is the latest word
// on the members it changed.
template <typename Record>
void commitEdit(const Record& opened, const Record& edited, Record& current) {
  current.fromJson(layOver(toJson(opened), toJson(edited), toJson(current), Winner::Ours).object);
}

}  // namespace pellory::profilechanges
