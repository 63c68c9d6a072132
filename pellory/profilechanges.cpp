/*
 * Merges three versions of a JSON object by recursion. layOver starts with an empty path and a
 * conflict list and passes both down; mergeObject walks the keys, and mergeValue decides each
 * member, going back into mergeObject when all three values are objects. The path is one shared
 * list, extended and shortened around each member, so a conflict can copy the place the recursion
 * has reached.
 */
#include "pellory/profilechanges.h"

#include <QJsonValue>

#include <optional>

namespace pellory::profilechanges {

namespace {

using Value = std::optional<QJsonValue>;  // empty: the member is not there

Value memberOf(const QJsonObject& o, const QString& key) {
  const auto it = o.constFind(key);
  if (it == o.constEnd()) return std::nullopt;
  return it.value();
}

bool isObject(const Value& v) { return v && v->isObject(); }

// The merged value of one member, or nothing when it is to be left out.
Value mergeValue(const Value& base, const Value& ours, const Value& theirs, Winner winner, Path& at,
                 QList<Path>& conflicts);

QJsonObject mergeObject(const QJsonObject& base, const QJsonObject& ours, const QJsonObject& theirs, Winner winner,
                        Path& at, QList<Path>& conflicts) {
  // mergeValue has made these two checks before it recurses, so here they only save work for the
  // outermost call.
  if (ours == base) return theirs;
  if (theirs == base || theirs == ours) return ours;
  QJsonObject out = theirs;
  // Every key of the three, in key order (QJsonObject keeps its keys sorted).
  QStringList keys = base.keys() + ours.keys() + theirs.keys();
  keys.sort();
  keys.removeDuplicates();
  for (const QString& key : keys) {
    at.append(key);
    const Value v = mergeValue(memberOf(base, key), memberOf(ours, key), memberOf(theirs, key), winner, at, conflicts);
    at.removeLast();
    if (v) out.insert(key, *v);
    else out.remove(key);
  }
  return out;
}

Value mergeValue(const Value& base, const Value& ours, const Value& theirs, Winner winner, Path& at,
                 QList<Path>& conflicts) {
  // Absence compares like a value, so a deletion is a change: with base 1, ours absent and theirs
  // 1, the next check returns the empty value and the key is dropped.
  if (ours == base) return theirs;
  if (theirs == base || theirs == ours) return ours;
  // A record deleted on one side and edited on the other fails this test, so it is one conflict as
  // a whole.
  if (isObject(base) && isObject(ours) && isObject(theirs)) {
    return QJsonValue(mergeObject(base->toObject(), ours->toObject(), theirs->toObject(), winner, at, conflicts));
  }
  conflicts.append(at);
  return winner == Winner::Theirs ? theirs : ours;
}

}  // namespace

Merged layOver(const QJsonObject& base, const QJsonObject& ours, const QJsonObject& theirs, Winner winner) {
  Merged m;
  Path at;
  m.object = mergeObject(base, ours, theirs, winner, at, m.conflicts);
  return m;
}

}  // namespace pellory::profilechanges
