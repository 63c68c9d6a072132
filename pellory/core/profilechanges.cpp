#include "pellory/core/profilechanges.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace pellory::profilechanges {

namespace {

QString trm(const char* text) { return QCoreApplication::translate("ProfileManager", text); }

const QString kSources = QStringLiteral("Sources");
const QString kVaults = QStringLiteral("Destinations");
const QString kRules = QStringLiteral("BackupRules");

bool isRecordMap(const QString& key) { return key == kSources || key == kVaults || key == kRules; }

// The entries of an item's engine settings that are a list in the editor: the key is a
// prefix and a number only this computer chose, the value is the entry.
const QStringList& listPrefixes() {
  static const QStringList p{QStringLiteral("INCLUDE-"), QStringLiteral("EXCLUDE-"), QStringLiteral("REXCLUDE-"),
                             QStringLiteral("SMBAUTH-")};
  return p;
}

QJsonObject withPrefix(const QJsonObject& o, const QString& prefix) {
  QJsonObject out;
  for (auto it = o.begin(); it != o.end(); ++it) {
    if (it.key().startsWith(prefix)) out.insert(it.key(), it.value());
  }
  return out;
}

QJsonValue valueAt(const QJsonObject& o, const Path& path) {
  QJsonValue v = o;
  for (const QString& key : path) {
    if (!v.isObject()) return QJsonValue(QJsonValue::Undefined);
    v = v.toObject().value(key);
  }
  return v;
}

// Sets the member at path, making the objects on the way; Undefined removes it.
void setAt(QJsonObject& o, const Path& path, const QJsonValue& value) {
  if (path.isEmpty()) return;
  if (path.size() == 1) {
    if (value.isUndefined()) o.remove(path.first());
    else o.insert(path.first(), value);
    return;
  }
  const QJsonValue child = o.value(path.first());
  if (!child.isObject() && value.isUndefined()) return;
  QJsonObject c = child.toObject();
  setAt(c, path.mid(1), value);
  o.insert(path.first(), c);
}

// Whether the record the path lies in is gone from o.
bool recordGone(const QJsonObject& o, const Path& path) {
  if (path.size() < 2 || !isRecordMap(path.first())) return false;
  return !o.value(path.first()).toObject().contains(path.at(1));
}

void diffValue(const QJsonValue& a, const QJsonValue& b, Path& at, QList<Change>& out);

void diffObject(const QJsonObject& a, const QJsonObject& b, Path& at, QList<Change>& out) {
  QStringList keys = a.keys() + b.keys();
  keys.sort();
  keys.removeDuplicates();
  for (const QString& key : keys) {
    const QJsonValue va = a.value(key), vb = b.value(key);
    if (va == vb) continue;
    at.append(key);
    diffValue(va, vb, at, out);
    at.removeLast();
  }
}

void diffEngineProps(const QJsonObject& a, const QJsonObject& b, Path& at, QList<Change>& out) {
  QJsonObject restA = a, restB = b;
  for (const QString& prefix : listPrefixes()) {
    const QJsonObject la = withPrefix(a, prefix), lb = withPrefix(b, prefix);
    for (const QString& k : la.keys()) restA.remove(k);
    for (const QString& k : lb.keys()) restB.remove(k);
    if (la == lb) continue;
    Change c;
    c.kind = Change::Kind::EditList;
    c.path = at;
    c.prefix = prefix;
    c.was = la;
    c.value = lb;
    out.append(c);
  }
  diffObject(restA, restB, at, out);
}

// A record in the words the user knows it by, from the record alone: an item or a vault
// by its name. A rule is named by its item, which only the profile holds.
QString ownName(const Path& at, const QJsonValue& record) {
  const QString name = record.toObject().value(QLatin1String("Description")).toString();
  if (at.first() == kSources) return trm("Protected Item \"%1\"").arg(name);
  if (at.first() == kVaults) return trm("Storage Vault \"%1\"").arg(name);
  return QString();
}

void diffValue(const QJsonValue& a, const QJsonValue& b, Path& at, QList<Change>& out) {
  if (at.size() == 2 && isRecordMap(at.first()) && (a.isUndefined() || b.isUndefined())) {
    Change c;
    c.kind = a.isUndefined() ? Change::Kind::AddRecord : Change::Kind::RemoveRecord;
    c.path = at;
    c.was = a;
    c.value = b;
    c.record = ownName(at, a.isUndefined() ? b : a);
    out.append(c);
    return;
  }
  const bool objects = (a.isObject() || a.isUndefined()) && (b.isObject() || b.isUndefined());
  if (objects && (a.isObject() || b.isObject())) {
    if (at.last() == QLatin1String("EngineProps")) diffEngineProps(a.toObject(), b.toObject(), at, out);
    else diffObject(a.toObject(), b.toObject(), at, out);
    return;
  }
  const bool lists = (a.isArray() || a.isUndefined()) && (b.isArray() || b.isUndefined());
  Change c;
  c.path = at;
  if (lists) {
    c.kind = Change::Kind::EditList;
    c.was = a.toArray();
    c.value = b.toArray();
    if (c.was == c.value) return;
  } else {
    c.was = a;
    c.value = b;
  }
  out.append(c);
}

// What is in `from` and not in `minus`, each entry counted.
QJsonArray without(const QJsonArray& from, QJsonArray minus) {
  QJsonArray out;
  for (const QJsonValue& v : from) {
    bool matched = false;
    for (int i = 0; i < minus.size(); ++i) {
      if (minus.at(i) == v) {
        minus.removeAt(i);
        matched = true;
        break;
      }
    }
    if (!matched) out.append(v);
  }
  return out;
}

int indexIn(const QJsonArray& list, const QJsonValue& v) {
  for (int i = 0; i < list.size(); ++i) {
    if (list.at(i) == v) return i;
  }
  return -1;
}

// How the user's list became `value` from `was`: the entries both hold in the same order
// stand still; between two of those, an entry that went and one that came in its place
// are that entry edited, the rest are removals and additions.
struct ListEdit {
  QList<std::pair<QJsonValue, QJsonValue>> edited;  // the entry as it was, as the user left it
  QJsonArray removed, added;
};

ListEdit listEdit(const QJsonArray& was, const QJsonArray& value) {
  const int n = int(was.size()), m = int(value.size());
  // The longest run of entries both lists hold in the same order.
  std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
  for (int i = n - 1; i >= 0; --i) {
    for (int j = m - 1; j >= 0; --j) {
      common[i][j] = was.at(i) == value.at(j) ? common[i + 1][j + 1] + 1
                                               : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  ListEdit e;
  QJsonArray gone, came;
  const auto closeGap = [&] {
    // An entry moved within the gap is neither edited nor removed.
    const QJsonArray g = without(gone, came), c = without(came, gone);
    for (int k = 0; k < std::max(g.size(), c.size()); ++k) {
      if (k < g.size() && k < c.size()) e.edited.append({g.at(k), c.at(k)});
      else if (k < g.size()) e.removed.append(g.at(k));
      else e.added.append(c.at(k));
    }
    gone = came = QJsonArray();
  };
  int i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && was.at(i) == value.at(j)) {
      closeGap();
      ++i, ++j;
    } else if (j >= m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
      gone.append(was.at(i++));
    } else {
      came.append(value.at(j++));
    }
  }
  closeGap();
  return e;
}

// Whether the other side, whose list went from `was` to `now`, edited this entry of it
// (rather than removing it).
bool editedThere(const QJsonArray& was, const QJsonArray& now, const QJsonValue& entry) {
  const ListEdit theirs = listEdit(was, now);
  return std::any_of(theirs.edited.cbegin(), theirs.edited.cend(), [&](const auto& e) { return e.first == entry; });
}

// The user's edit of a list laid over the list as it is now. An entry the user edited
// that the other side changed or removed meanwhile stays as the other side has it; those
// edits are returned in `lost`. So does an entry the user removed that the other side
// changed: the change made there is newer than what the user saw, and it stands.
QJsonArray editedList(const QJsonArray& now, const QJsonArray& was, const QJsonArray& value, ListEdit* lost) {
  if (now == was) return value;
  const ListEdit e = listEdit(was, value);
  QJsonArray out = now;
  for (const auto& [old, edited] : e.edited) {
    const int at = indexIn(out, old);
    if (at >= 0) out.replace(at, edited);
    else if (!out.contains(edited) && lost) lost->edited.append({old, edited});
  }
  for (const QJsonValue& gone : e.removed) {
    const int at = indexIn(out, gone);
    if (at >= 0) out.removeAt(at);
    else if (lost && editedThere(was, now, gone)) lost->removed.append(gone);
  }
  for (const QJsonValue& added : e.added) {
    if (!out.contains(added)) out.append(added);
  }
  return out;
}

// The numbered members of a prefix list in the order of their numbers.
QStringList keysByNumber(const QJsonObject& o) {
  QStringList keys = o.keys();
  std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
    const auto number = [](const QString& k) { return k.mid(k.lastIndexOf(QLatin1Char('-')) + 1).toLongLong(); };
    return number(a) < number(b);
  });
  return keys;
}

QJsonArray valuesByNumber(const QJsonObject& o) {
  QJsonArray out;
  for (const QString& k : keysByNumber(o)) out.append(o.value(k));
  return out;
}

QJsonObject editedPrefixList(QJsonObject now, const QString& prefix, const QJsonObject& was, const QJsonObject& value,
                             ListEdit* lost) {
  const QJsonObject list = withPrefix(now, prefix);
  if (list == was) {
    for (const QString& k : list.keys()) now.remove(k);
    for (auto it = value.begin(); it != value.end(); ++it) now.insert(it.key(), it.value());
    return now;
  }
  const ListEdit e = listEdit(valuesByNumber(was), valuesByNumber(value));
  const auto keyOf = [&](const QJsonValue& v) {
    for (const QString& k : keysByNumber(withPrefix(now, prefix))) {
      if (now.value(k) == v) return k;
    }
    return QString();
  };
  for (const auto& [old, edited] : e.edited) {
    if (const QString k = keyOf(old); !k.isEmpty()) now.insert(k, edited);
    else if (keyOf(edited).isEmpty() && lost) lost->edited.append({old, edited});
  }
  for (const QJsonValue& gone : e.removed) {
    if (const QString k = keyOf(gone); !k.isEmpty()) now.remove(k);
    else if (lost && editedThere(valuesByNumber(was), valuesByNumber(list), gone)) lost->removed.append(gone);
  }
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!e.added.contains(it.value()) || !keyOf(it.value()).isEmpty()) continue;
    QString key = it.key();
    for (qint64 n = now.size() + 1; now.contains(key); ++n) key = prefix + QString::number(n);
    now.insert(key, it.value());
  }
  return now;
}

QString nameIn(const QJsonObject& profile, const QString& map, const QString& id) {
  const QJsonValue r = profile.value(map).toObject().value(id);
  return r.isObject() ? r.toObject().value(QLatin1String("Description")).toString() : QString();
}

QString recordOf(const Change& c, const QJsonObject& shown, const QJsonObject& theirs) {
  if (!c.record.isEmpty()) return c.record;
  const QString fromShown = recordText(shown, c.path);
  return fromShown.isEmpty() ? recordText(theirs, c.path) : fromShown;
}

void addOnce(QStringList& list, const QString& s) {
  if (!list.contains(s)) list.append(s);
}

enum class Outcome { Applied, Deleted, Changed, EntryChanged, Dropped };

// The list change without the entry edits and removals that were lost: what is still
// the user's.
void dropLostEdits(Change& c, const ListEdit& lost) {
  if (c.prefix.isEmpty()) {
    QJsonArray was = c.was.toArray(), value = c.value.toArray();
    for (const auto& [old, edited] : lost.edited) {
      if (const int at = indexIn(was, old); at >= 0) was.removeAt(at);
      if (const int at = indexIn(value, edited); at >= 0) value.removeAt(at);
    }
    for (const QJsonValue& gone : lost.removed) {
      if (const int at = indexIn(was, gone); at >= 0) was.removeAt(at);
    }
    c.was = was;
    c.value = value;
    return;
  }
  QJsonObject was = c.was.toObject(), value = c.value.toObject();
  const auto removeValue = [](QJsonObject& o, const QJsonValue& v) {
    for (auto it = o.begin(); it != o.end(); ++it) {
      if (it.value() == v) {
        o.erase(it);
        return;
      }
    }
  };
  for (const auto& [old, edited] : lost.edited) {
    removeValue(was, old);
    removeValue(value, edited);
  }
  for (const QJsonValue& gone : lost.removed) removeValue(was, gone);
  c.was = was;
  c.value = value;
}

// Whether the change touches the record at `record` (a map and an ID).
bool inRecord(const Change& c, const Path& record) {
  return c.path.size() >= 2 && c.path.at(0) == record.at(0) && c.path.at(1) == record.at(1);
}

Outcome applyOne(QJsonObject& o, Change& c, ListEdit& lost) {
  switch (c.kind) {
    case Change::Kind::AddRecord: setAt(o, c.path, c.value); return Outcome::Applied;
    case Change::Kind::RemoveRecord: setAt(o, c.path, QJsonValue(QJsonValue::Undefined)); return Outcome::Applied;
    case Change::Kind::Set: {
      if (recordGone(o, c.path)) return Outcome::Deleted;
      const QJsonValue now = valueAt(o, c.path);
      if (now == c.value) return Outcome::Applied;
      if (now != c.was) return Outcome::Changed;
      setAt(o, c.path, c.value);
      return Outcome::Applied;
    }
    case Change::Kind::EditList: {
      if (recordGone(o, c.path)) return Outcome::Deleted;
      const QJsonValue now = valueAt(o, c.path);
      if (c.prefix.isEmpty()) {
        setAt(o, c.path, editedList(now.toArray(), c.was.toArray(), c.value.toArray(), &lost));
      } else {
        setAt(o, c.path, editedPrefixList(now.toObject(), c.prefix, c.was.toObject(), c.value.toObject(), &lost));
      }
      if (lost.edited.isEmpty() && lost.removed.isEmpty()) return Outcome::Applied;
      dropLostEdits(c, lost);
      return Outcome::EntryChanged;
    }
    case Change::Kind::Stamp:
      // The manager's own time stamp of a record it changed, laid on later.
      return recordGone(o, c.path) ? Outcome::Dropped : Outcome::Applied;
  }
  return Outcome::Applied;
}

const char* kindName(Change::Kind k) {
  switch (k) {
    case Change::Kind::Set: return "Set";
    case Change::Kind::AddRecord: return "AddRecord";
    case Change::Kind::RemoveRecord: return "RemoveRecord";
    case Change::Kind::EditList: return "EditList";
    case Change::Kind::Stamp: return "Stamp";
  }
  return "Set";
}

}  // namespace

QJsonObject Change::toJson() const {
  QJsonObject o{{"Kind", QLatin1String(kindName(kind))},
                {"Path", QJsonArray::fromStringList(path)},
                {"Seq", QString::number(seq)}};
  if (!was.isUndefined()) o.insert(QStringLiteral("Was"), was);
  if (!value.isUndefined()) o.insert(QStringLiteral("Value"), value);
  if (!prefix.isEmpty()) o.insert(QStringLiteral("Prefix"), prefix);
  if (!record.isEmpty()) o.insert(QStringLiteral("Record"), record);
  return o;
}

Change Change::fromJson(const QJsonObject& o) {
  Change c;
  const QString kind = o.value(QLatin1String("Kind")).toString();
  for (Kind k : {Kind::Set, Kind::AddRecord, Kind::RemoveRecord, Kind::EditList, Kind::Stamp}) {
    if (kind == QLatin1String(kindName(k))) c.kind = k;
  }
  for (const QJsonValue& v : o.value(QLatin1String("Path")).toArray()) c.path.append(v.toString());
  c.was = o.value(QLatin1String("Was"));
  c.value = o.value(QLatin1String("Value"));
  c.prefix = o.value(QLatin1String("Prefix")).toString();
  c.record = o.value(QLatin1String("Record")).toString();
  c.seq = o.value(QLatin1String("Seq")).toString().toULongLong();
  return c;
}

QList<Change> changesBetween(const QJsonObject& opened, const QJsonObject& edited, const Path& at) {
  QList<Change> out;
  Path p = at;
  if (p.isEmpty()) {
    diffObject(opened, edited, p, out);
    return out;
  }
  // A record one side does not have comes as an empty object (no record is empty): it
  // is added or removed whole, not each of its members set.
  const bool record = at.size() == 2 && isRecordMap(at.first());
  const auto side = [record](const QJsonObject& o) {
    return record && o.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(o);
  };
  const QJsonValue a = side(opened), b = side(edited);
  if (a.isUndefined() && b.isUndefined()) return out;
  diffValue(a, b, p, out);
  return out;
}

QString recordText(const QJsonObject& profile, const Path& path) {
  if (path.size() < 2 || !isRecordMap(path.first())) return trm("Your account settings");
  const QString& id = path.at(1);
  if (path.first() == kVaults) {
    const QString name = nameIn(profile, kVaults, id);
    return name.isEmpty() && !profile.value(kVaults).toObject().contains(id) ? QString() : recordText(kVaults, name);
  }
  QString item = id;
  if (path.first() == kRules) {
    const QJsonValue rule = profile.value(kRules).toObject().value(id);
    if (!rule.isObject()) return QString();
    item = rule.toObject().value(QLatin1String("Source")).toString();
  }
  if (!profile.value(kSources).toObject().contains(item)) return QString();
  return recordText(kSources, nameIn(profile, kSources, item));
}

QString recordText(const QString& map, const QString& name) {
  return map == kVaults ? trm("Storage Vault \"%1\"").arg(name) : trm("Protected Item \"%1\"").arg(name);
}

namespace {

// The record a conflict lies in, by the name the user last saw it under: as the profile
// showed it before this application (a rename the user made and kept is that name), or,
// when the user's own rename is what was lost, the name the user renamed it from.
QString conflictRecord(const Change& c, const QJsonObject& shown, const QJsonObject& theirs) {
  const bool rename = c.path.size() == 3 && c.path.last() == QLatin1String("Description");
  if (!rename) {
    const QString now = recordText(shown, c.path);
    if (!now.isEmpty()) return now;
  }
  return recordOf(c, shown, theirs);
}

// For a change to a rule's schedule list: the rule's name as the user saw it (else as
// the other side has it); nothing for any other list.
std::optional<QString> scheduleOf(const Change& c, const QJsonObject& shown, const QJsonObject& theirs) {
  if (c.path.size() != 3 || c.path.first() != kRules || c.path.last() != QLatin1String("Schedules")) return std::nullopt;
  const QString rule = nameIn(shown, kRules, c.path.at(1));
  return rule.isEmpty() ? nameIn(theirs, kRules, c.path.at(1)) : rule;
}

// The sentence of an entry of a list that the user removed and the other side changed:
// the entry is there again, as changed there.
QString removalConflict(const Change& c, const QJsonObject& shown, const QJsonObject& theirs) {
  if (const std::optional<QString> rule = scheduleOf(c, shown, theirs)) {
    return trm("A time of the schedule \"%1\" that you removed was changed on another computer; it was kept as changed there.")
        .arg(*rule);
  }
  if (c.path.size() < 2 || !isRecordMap(c.path.first())) {
    return trm("An entry you removed from your account settings was changed on another computer; it was kept as changed there.");
  }
  return trm("An entry of %1 that you removed was changed on another computer; it was kept as changed there.")
      .arg(conflictRecord(c, shown, theirs));
}

// The sentence of an entry of a list that the user edited and the other side changed or
// removed: which entry of which record.
QString entryConflict(const Change& c, const QJsonObject& shown, const QJsonObject& theirs) {
  const QString& list = c.path.last();
  if (const std::optional<QString> rule = scheduleOf(c, shown, theirs)) {
    return trm("The schedule of \"%1\" was changed on another computer; that change was kept and yours was not saved.")
        .arg(*rule);
  }
  if (c.path.size() < 2 || !isRecordMap(c.path.first())) {
    if (list == QLatin1String("Emails")) {
      return trm("An e-mail address in your account settings was changed on another computer; that change was kept and yours was not saved.");
    }
    return trm("Your account settings were changed on another computer; that change was kept and yours was not saved.");
  }
  const QString record = conflictRecord(c, shown, theirs);
  if (list == QLatin1String("Ranges")) {
    return trm("A retention range of %1 was changed on another computer; that change was kept and yours was not saved.")
        .arg(record);
  }
  if (list == QLatin1String("PreExec") || list == QLatin1String("PostExec")) {
    return trm("A command run before or after backups of %1 was changed on another computer; that change was kept and yours was not saved.")
        .arg(record);
  }
  return trm("%1 was changed on another computer; that change was kept and yours was not saved.").arg(record);
}

// Lays the manager's time stamps on the records whose changes are still held.
void stamp(QJsonObject& o, const QList<Change>& stamps, QList<Change>& kept) {
  for (const Change& s : stamps) {
    if (s.path.size() != 2 || recordGone(o, s.path)) continue;
    const bool changed = std::any_of(kept.cbegin(), kept.cend(), [&](const Change& c) {
      return c.kind != Change::Kind::Stamp && inRecord(c, s.path);
    });
    if (!changed) continue;
    QJsonObject maps = o.value(s.path.at(0)).toObject(), record = maps.value(s.path.at(1)).toObject();
    record.insert(QStringLiteral("ModifyTime"), s.value);
    if (record.value(QLatin1String("CreateTime")).toDouble() <= 0) record.insert(QStringLiteral("CreateTime"), s.value);
    maps.insert(s.path.at(1), record);
    o.insert(s.path.at(0), maps);
    kept.append(s);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Change& a, const Change& b) { return a.seq < b.seq; });
}

}  // namespace

Applied apply(const QJsonObject& theirs, const QList<Change>& changes, const QJsonObject& shown) {
  Applied r;
  r.object = theirs;
  // Per record the other side deleted: whether the user renamed it, changed more, or
  // only touched what an editor stamps on every save.
  struct Lost {
    QString record;
    bool rename = false, other = false;
  };
  QList<Lost> lost;
  QList<Change> stamps;
  for (Change c : changes) {
    if (c.kind == Change::Kind::Stamp) {
      stamps.append(c);
      continue;
    }
    ListEdit lostEntries;
    switch (applyOne(r.object, c, lostEntries)) {
      case Outcome::Applied: r.kept.append(c); break;
      case Outcome::Dropped: break;
      case Outcome::Deleted: {
        const QString record = recordOf(c, shown, theirs);
        auto it = std::find_if(lost.begin(), lost.end(), [&](const Lost& l) { return l.record == record; });
        if (it == lost.end()) it = lost.insert(lost.end(), Lost{record});
        const QString member = c.path.size() == 3 ? c.path.last() : QString();
        if (member == QLatin1String("Description") && c.path.first() != kRules) it->rename = true;
        else if (member != QLatin1String("ModifyTime") && member != QLatin1String("CreateTime") &&
                 member != QLatin1String("OwnerDevice")) {
          it->other = true;
        }
        break;
      }
      case Outcome::Changed:
        if (c.path.size() >= 2 && isRecordMap(c.path.first())) {
          addOnce(r.conflicts, trm("%1 was changed on another computer; that change was kept and yours was not saved.")
                                   .arg(conflictRecord(c, shown, theirs)));
        } else {
          addOnce(r.conflicts,
                  trm("Your account settings were changed on another computer; that change was kept and yours was not saved."));
        }
        break;
      case Outcome::EntryChanged:
        // The user's other entries of the list still stand.
        if (c.was != c.value) r.kept.append(c);
        if (!lostEntries.edited.isEmpty()) addOnce(r.conflicts, entryConflict(c, shown, theirs));
        if (!lostEntries.removed.isEmpty()) addOnce(r.conflicts, removalConflict(c, shown, theirs));
        break;
    }
  }
  for (const Lost& l : lost) {
    const QString text = l.rename && !l.other ? trm("%1 was deleted on another computer; your rename was not saved.")
                                              : trm("%1 was deleted on another computer; your changes to it were not saved.");
    addOnce(r.conflicts, text.arg(l.record));
  }
  settleRecords(r.object, theirs, r.kept, r.conflicts, shown);
  stamp(r.object, stamps, r.kept);
  return r;
}

void settleRecords(QJsonObject& applied, const QJsonObject& theirs, QList<Change>& kept, QStringList& conflicts,
                   const QJsonObject& shown) {
  const QJsonObject sources = applied.value(kSources).toObject(), vaults = applied.value(kVaults).toObject();
  const QJsonObject theirRules = theirs.value(kRules).toObject();
  QJsonObject rules = applied.value(kRules).toObject();
  const auto dropChangesTo = [&kept](const QString& rule) {
    for (auto it = kept.begin(); it != kept.end();) {
      const bool toRule = it->path.size() >= 2 && it->path.first() == kRules && it->path.at(1) == rule;
      it = toRule ? kept.erase(it) : std::next(it);
    }
  };
  bool changed = false;
  for (const QString& id : rules.keys()) {
    const QJsonObject rule = rules.value(id).toObject();
    if (!sources.contains(rule.value(QLatin1String("Source")).toString())) {
      rules.remove(id);
      dropChangesTo(id);
      changed = true;
      continue;
    }
    const QString vault = rule.value(QLatin1String("Destination")).toString();
    if (vaults.contains(vault)) continue;
    const QJsonValue server = theirRules.value(id);
    if (server.isObject() && server.toObject().value(QLatin1String("Destination")).toString() == vault) continue;
    QString name = nameIn(shown, kVaults, vault);
    if (name.isEmpty()) name = vault;
    addOnce(conflicts,
            trm("Storage Vault \"%1\" was deleted on another computer; your schedule for it was not saved.").arg(name));
    if (server.isObject() && sources.contains(server.toObject().value(QLatin1String("Source")).toString())) {
      rules.insert(id, server);
    } else {
      rules.remove(id);
    }
    dropChangesTo(id);
    changed = true;
  }
  if (changed) applied.insert(kRules, rules);
}

}  // namespace pellory::profilechanges
