/*
 * Runs a user's edits through the whole path: `changesBetween` turns two states of a profile into
 * a list of changes, and `apply` lays that list over a third state, the server's. A table of small
 * JSON profiles fixes the merged profile, the exact conflict sentences and what remains held, then
 * applies the held changes a second time. Further tests pin which name a conflict uses, how the
 * addition or removal of a whole record is recorded, and the trip of a change through its stored
 * form. The tests share only two helpers that turn JSON text into objects and back, so they can
 * run in any order.
 */
#include "pellory/core/profilechanges.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace pellory::profilechanges {
namespace {

// A fixture that does not parse is reported with its text but does not stop the test:
// `EXPECT_TRUE` records the failure, and `object()` of a document that is no object gives an empty
// one. A void-returning `ASSERT_TRUE` could not be used here, since this function returns a value.
QJsonObject obj(const char* json) {
  const QJsonDocument d = QJsonDocument::fromJson(QByteArray(json));
  EXPECT_TRUE(d.isObject()) << json;
  return d.object();
}

// Brings an object to one comparable and printable form. `QJsonObject` writes its keys sorted, so
// a row may list members in whatever order reads best, while the order inside arrays still counts:
// `["a","c","b"]` and `["a","b","c"]` differ.
std::string text(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// What the user changed from base to ours, recorded and applied over theirs (the
// server's newer profile).
TEST(ProfileChanges, RecordedChangesAppliedOverANewerProfile) {
  // Each row is a three-way merge: the step from `base` to `ours` is what the user did, the step
  // from `base` to `theirs` is what happened elsewhere. A new rule of merging belongs here as a
  // row, since the loop below then also checks what is still held and the second application.
  const struct {
    const char* what;
    // Also serves as the profile the user saw, from which the loop lets `apply` take names. In the
    // row where theirs deleted item `I`, the server's profile has no name left for it, and the
    // sentence still says "Alpha files".
    const char* base;
    const char* ours;
    const char* theirs;
    // For lists the exact order is part of the expectation. With theirs `["a","c"]` and an added
    // "b" the result is `["a","c","b"]`: additions follow what the server has. A replaced entry
    // keeps its place: "old" to "new" over `["old","other"]` gives `["new","other"]`. For numbered
    // members the key counts: theirs already uses `EXCLUDE-2` for "/logs", so the user's "/cache"
    // moves to `EXCLUDE-4` and neither overwrites the other.
    const char* merged;
    // Whole sentences in order; an empty list also makes the loop demand that every change stays
    // held. Removal differs by what is removed. Deleting record `I` wins over their edit of `E`
    // from 1 to 2, without a word. Removing the list entry "b" that theirs turned into "b2" loses:
    // "b2" stays and one sentence says so. An entry both sides removed gives no sentence, even
    // when theirs added another: `[1,2]` cut to `[2]` over `[2,3]` ends as `[2,3]`.
    QStringList conflicts;
  } cases[] = {
      {"nothing held: theirs as it is", R"({"A":1,"Destinations":{"V":{"K":""}}})",
       R"({"A":1,"Destinations":{"V":{"K":""}}})", R"({"A":2,"Destinations":{"V":{"K":"sealed"}},"N":true})",
       R"({"A":2,"Destinations":{"V":{"K":"sealed"}},"N":true})", {}},
      {"ours and theirs on different members of one record", R"({"Destinations":{"V":{"Description":"old","K":""}}})",
       R"({"Destinations":{"V":{"Description":"renamed","K":""}}})",
       R"({"Destinations":{"V":{"Description":"old","K":"sealed","T":5}}})",
       R"({"Destinations":{"V":{"Description":"renamed","K":"sealed","T":5}}})", {}},
      {"the same change on both sides", R"({"A":"x"})", R"({"A":"y"})", R"({"A":"y"})", R"({"A":"y"})", {}},
      {"a record each side added", R"({"Destinations":{}})", R"({"Destinations":{"MINE":{"X":1}}})",
       R"({"Destinations":{"IMPORTED":{"Y":2}}})", R"({"Destinations":{"IMPORTED":{"Y":2},"MINE":{"X":1}}})", {}},
      {"a record ours removed, untouched by theirs", R"({"Destinations":{"A":{"X":1},"B":{"X":2}}})",
       R"({"Destinations":{"B":{"X":2}}})", R"({"Destinations":{"A":{"X":1},"B":{"X":3}}})",
       R"({"Destinations":{"B":{"X":3}}})", {}},
      {"a record ours removed after theirs changed it: the user's deletion stands",
       R"({"Sources":{"I":{"Description":"x","E":1}}})", R"({"Sources":{}})",
       R"({"Sources":{"I":{"Description":"x","E":2}}})", R"({"Sources":{}})", {}},
      {"both changed one member differently: theirs stands", R"({"AccountName":"a","Sources":{"I":{"Description":"x"}}})",
       R"({"AccountName":"mine","Sources":{"I":{"Description":"x"}}})",
       R"({"AccountName":"theirs","Sources":{"I":{"Description":"y"}}})",
       R"({"AccountName":"theirs","Sources":{"I":{"Description":"y"}}})",
       {"Your account settings were changed on another computer; that change was kept and yours was not saved."}},
      {"both changed one member of a record differently", R"({"Destinations":{"V":{"Description":"Office","P":"/a"}}})",
       R"({"Destinations":{"V":{"Description":"Office","P":"/mine"}}})",
       R"({"Destinations":{"V":{"Description":"Office","P":"/theirs"}}})",
       R"({"Destinations":{"V":{"Description":"Office","P":"/theirs"}}})",
       {"Storage Vault \"Office\" was changed on another computer; that change was kept and yours was not saved."}},
      {"each side added an address: both stay", R"({"Emails":["a"]})", R"({"Emails":["a","b"]})",
       R"({"Emails":["a","c"]})", R"({"Emails":["a","c","b"]})", {}},
      {"ours replaced an address, theirs added one", R"({"Emails":["old"]})", R"({"Emails":["new"]})",
       R"({"Emails":["old","other"]})", R"({"Emails":["new","other"]})", {}},
      {"ours removed an address and added one, theirs added one", R"({"Emails":["a","b"]})", R"({"Emails":["b","n"]})",
       R"({"Emails":["a","b","t"]})", R"({"Emails":["b","t","n"]})", {}},
      {"both edited the same address: theirs stands, once", R"({"Emails":["a","b"]})", R"({"Emails":["a","mine"]})",
       R"({"Emails":["a","theirs"]})", R"({"Emails":["a","theirs"]})",
       {"An e-mail address in your account settings was changed on another computer; that change was kept and yours was not saved."}},
      {"both edited the same schedule: one entry, theirs",
       R"({"BackupRules":{"R":{"Description":"Nightly","Source":"I","Schedules":[{"FrequencyType":8011,"SecondsPast":84600}]}},"Sources":{"I":{"Description":"Docs"}}})",
       R"({"BackupRules":{"R":{"Description":"Nightly","Source":"I","Schedules":[{"FrequencyType":8011,"SecondsPast":75600}]}},"Sources":{"I":{"Description":"Docs"}}})",
       R"({"BackupRules":{"R":{"Description":"Nightly","Source":"I","Schedules":[{"FrequencyType":8011,"SecondsPast":79200}]}},"Sources":{"I":{"Description":"Docs"}}})",
       R"({"BackupRules":{"R":{"Description":"Nightly","Schedules":[{"FrequencyType":8011,"SecondsPast":79200}],"Source":"I"}},"Sources":{"I":{"Description":"Docs"}}})",
       {"The schedule of \"Nightly\" was changed on another computer; that change was kept and yours was not saved."}},
      {"ours edited a schedule theirs removed, and added one: the addition stands",
       R"({"BackupRules":{"R":{"Description":"Nightly","Source":"I","Schedules":[{"S":1},{"S":2}]}},"Sources":{"I":{}}})",
       R"({"BackupRules":{"R":{"Description":"Nightly","Source":"I","Schedules":[{"S":10},{"S":2},{"S":3}]}},"Sources":{"I":{}}})",
       R"({"BackupRules":{"R":{"Description":"Nightly","Source":"I","Schedules":[{"S":2}]}},"Sources":{"I":{}}})",
       R"({"BackupRules":{"R":{"Description":"Nightly","Schedules":[{"S":2},{"S":3}],"Source":"I"}},"Sources":{"I":{}}})",
       {"The schedule of \"Nightly\" was changed on another computer; that change was kept and yours was not saved."}},
      {"each side edited another schedule of one rule: both stand",
       R"({"BackupRules":{"R":{"Source":"I","Schedules":[{"S":1},{"S":2}]}},"Sources":{"I":{}}})",
       R"({"BackupRules":{"R":{"Source":"I","Schedules":[{"S":10},{"S":2}]}},"Sources":{"I":{}}})",
       R"({"BackupRules":{"R":{"Source":"I","Schedules":[{"S":1},{"S":20}]}},"Sources":{"I":{}}})",
       R"({"BackupRules":{"R":{"Schedules":[{"S":10},{"S":20}],"Source":"I"}},"Sources":{"I":{}}})", {}},
      {"both edited the same retention range: one range, theirs",
       R"({"Destinations":{"V":{"Description":"Office","DefaultRetention":{"Mode":801,"Ranges":[{"Type":900,"Jobs":5}]}}}})",
       R"({"Destinations":{"V":{"Description":"Office","DefaultRetention":{"Mode":801,"Ranges":[{"Type":900,"Jobs":7}]}}}})",
       R"({"Destinations":{"V":{"Description":"Office","DefaultRetention":{"Mode":801,"Ranges":[{"Type":900,"Jobs":10}]}}}})",
       R"({"Destinations":{"V":{"DefaultRetention":{"Mode":801,"Ranges":[{"Jobs":10,"Type":900}]},"Description":"Office"}}})",
       {"A retention range of Storage Vault \"Office\" was changed on another computer; that change was kept and yours was not saved."}},
      {"both edited the same command run before backups",
       R"({"Sources":{"I":{"Description":"Docs","PreExec":[{"Command":"a"}]}}})",
       R"({"Sources":{"I":{"Description":"Docs","PreExec":[{"Command":"mine"}]}}})",
       R"({"Sources":{"I":{"Description":"Docs","PreExec":[{"Command":"theirs"}]}}})",
       R"({"Sources":{"I":{"Description":"Docs","PreExec":[{"Command":"theirs"}]}}})",
       {"A command run before or after backups of Protected Item \"Docs\" was changed on another computer; that change was kept and yours was not saved."}},
      {"both edited the same exclusion", R"({"Sources":{"I":{"Description":"Docs","EngineProps":{"EXCLUDE-1":"/tmp","EXCLUDE-2":"/x"}}}})",
       R"({"Sources":{"I":{"Description":"Docs","EngineProps":{"EXCLUDE-1":"/mine","EXCLUDE-2":"/x"}}}})",
       R"({"Sources":{"I":{"Description":"Docs","EngineProps":{"EXCLUDE-1":"/theirs","EXCLUDE-2":"/x"}}}})",
       R"({"Sources":{"I":{"Description":"Docs","EngineProps":{"EXCLUDE-1":"/theirs","EXCLUDE-2":"/x"}}}})",
       {"Protected Item \"Docs\" was changed on another computer; that change was kept and yours was not saved."}},
      {"ours removed a schedule theirs changed: theirs stands, and the box says so",
       R"({"BackupRules":{"R":{"Description":"Nightly","Source":"I","Schedules":[{"S":84600},{"S":3600}]}},"Sources":{"I":{}}})",
       R"({"BackupRules":{"R":{"Description":"Nightly","Source":"I","Schedules":[{"S":3600}]}},"Sources":{"I":{}}})",
       R"({"BackupRules":{"R":{"Description":"Nightly","Source":"I","Schedules":[{"S":72000},{"S":3600}]}},"Sources":{"I":{}}})",
       R"({"BackupRules":{"R":{"Description":"Nightly","Schedules":[{"S":72000},{"S":3600}],"Source":"I"}},"Sources":{"I":{}}})",
       {"A time of the schedule \"Nightly\" that you removed was changed on another computer; it was kept as changed there."}},
      {"ours removed a schedule theirs removed too: gone, no box",
       R"({"BackupRules":{"R":{"Description":"Nightly","Source":"I","Schedules":[{"S":1},{"S":2}]}},"Sources":{"I":{}}})",
       R"({"BackupRules":{"R":{"Description":"Nightly","Source":"I","Schedules":[{"S":2}]}},"Sources":{"I":{}}})",
       R"({"BackupRules":{"R":{"Description":"Nightly","Source":"I","Schedules":[{"S":2},{"S":3}]}},"Sources":{"I":{}}})",
       R"({"BackupRules":{"R":{"Description":"Nightly","Schedules":[{"S":2},{"S":3}],"Source":"I"}},"Sources":{"I":{}}})",
       {}},
      {"ours removed an address theirs changed", R"({"Emails":["a","b"]})", R"({"Emails":["a"]})",
       R"({"Emails":["a","b2"]})", R"({"Emails":["a","b2"]})",
       {"An entry you removed from your account settings was changed on another computer; it was kept as changed there."}},
      {"ours removed an exclusion theirs changed", R"({"Sources":{"I":{"Description":"Docs","EngineProps":{"EXCLUDE-1":"/tmp","EXCLUDE-2":"/x"}}}})",
       R"({"Sources":{"I":{"Description":"Docs","EngineProps":{"EXCLUDE-2":"/x"}}}})",
       R"({"Sources":{"I":{"Description":"Docs","EngineProps":{"EXCLUDE-1":"/var/tmp","EXCLUDE-2":"/x"}}}})",
       R"({"Sources":{"I":{"Description":"Docs","EngineProps":{"EXCLUDE-1":"/var/tmp","EXCLUDE-2":"/x"}}}})",
       {"An entry of Protected Item \"Docs\" that you removed was changed on another computer; it was kept as changed there."}},
      {"the order of an untouched list is the user's", R"({"Emails":["a","b"]})", R"({"Emails":["b","x","a"]})",
       R"({"Emails":["a","b"]})", R"({"Emails":["b","x","a"]})", {}},
      {"each side added an exclusion, under the same number", R"({"Sources":{"I":{"EngineProps":{"EXCLUDE-1":"/tmp"}}}})",
       R"({"Sources":{"I":{"EngineProps":{"EXCLUDE-1":"/tmp","EXCLUDE-2":"/cache"}}}})",
       R"({"Sources":{"I":{"EngineProps":{"EXCLUDE-1":"/tmp","EXCLUDE-2":"/logs","USE_WIN_VSS":"1"}}}})",
       R"({"Sources":{"I":{"EngineProps":{"EXCLUDE-1":"/tmp","EXCLUDE-2":"/logs","EXCLUDE-4":"/cache","USE_WIN_VSS":"1"}}}})",
       {}},
      {"ours removed an exclusion theirs kept, theirs added an include",
       R"({"Sources":{"I":{"EngineProps":{"EXCLUDE-1":"/tmp","INCLUDE-1":"/home"}}}})",
       R"({"Sources":{"I":{"EngineProps":{"INCLUDE-1":"/home"}}}})",
       R"({"Sources":{"I":{"EngineProps":{"EXCLUDE-1":"/tmp","INCLUDE-1":"/home","INCLUDE-7":"/srv"}}}})",
       R"({"Sources":{"I":{"EngineProps":{"INCLUDE-1":"/home","INCLUDE-7":"/srv"}}}})", {}},
      {"a rename of a record theirs deleted", R"({"Sources":{"I":{"Description":"Alpha files"}}})",
       R"({"Sources":{"I":{"Description":"Beta files"}}})", R"({"Sources":{}})", R"({"Sources":{}})",
       {"Protected Item \"Alpha files\" was deleted on another computer; your rename was not saved."}},
      {"another edit of a record theirs deleted", R"({"Destinations":{"V":{"Description":"Office","P":"/a"}}})",
       R"({"Destinations":{"V":{"Description":"Office","P":"/b"}}})", R"({"Destinations":{}})",
       R"({"Destinations":{}})",
       {"Storage Vault \"Office\" was deleted on another computer; your changes to it were not saved."}},
      {"a rule added over a vault theirs deleted",
       R"({"Sources":{"I":{"Description":"Docs"}},"Destinations":{"V":{"Description":"Cloud"}},"BackupRules":{}})",
       R"({"Sources":{"I":{"Description":"Docs"}},"Destinations":{"V":{"Description":"Cloud"}},"BackupRules":{"R":{"Source":"I","Destination":"V"}}})",
       R"({"Sources":{"I":{"Description":"Docs"}},"Destinations":{},"BackupRules":{}})",
       R"({"BackupRules":{},"Destinations":{},"Sources":{"I":{"Description":"Docs"}}})",
       {"Storage Vault \"Cloud\" was deleted on another computer; your schedule for it was not saved."}},
      {"a rule whose vault is gone stays, changed by neither side or by ours",
       R"({"Sources":{"I":{"Description":"Docs"}},"BackupRules":{"R1":{"Source":"I","Destination":"GONE"},"R2":{"Source":"I","Destination":"GONE","D":"weekly"}}})",
       R"({"Sources":{"I":{"Description":"Docs renamed"}},"BackupRules":{"R1":{"Source":"I","Destination":"GONE"},"R2":{"Source":"I","Destination":"GONE","D":"daily"}}})",
       R"({"Sources":{"I":{"Description":"Docs"}},"BackupRules":{"R1":{"Source":"I","Destination":"GONE"},"R2":{"Source":"I","Destination":"GONE","D":"weekly"}}})",
       R"({"BackupRules":{"R1":{"Destination":"GONE","Source":"I"},"R2":{"D":"daily","Destination":"GONE","Source":"I"}},"Sources":{"I":{"Description":"Docs renamed"}}})",
       {}},
      {"a rule whose item is gone goes",
       R"({"Sources":{"I":{"Description":"Docs"}},"Destinations":{"V":{}},"BackupRules":{"R":{"Source":"I","Destination":"V"}}})",
       R"({"Sources":{},"Destinations":{"V":{}},"BackupRules":{"R":{"Source":"I","Destination":"V"}}})",
       R"({"Sources":{"I":{"Description":"Docs"}},"Destinations":{"V":{}},"BackupRules":{"R":{"Source":"I","Destination":"V"}}})",
       R"({"BackupRules":{},"Destinations":{"V":{}},"Sources":{}})", {}},
  };
  // The checks inside are `EXPECT_`, not `ASSERT_`, so one failing row does not hide the rows
  // after it; `c.what` tells which row failed.
  for (const auto& c : cases) {
    const QList<Change> changes = changesBetween(obj(c.base), obj(c.ours));
    // `apply` settles the rules between records too, so a result can differ from theirs by more
    // than the recorded changes. In the last row the only change removes item `I`, yet rule `R`
    // goes with it, and the held list must still be just that one change. A rule whose vault was
    // already missing in `base` is no conflict: the edit of `R2` from "weekly" to "daily" goes
    // through.
    const Applied a = apply(obj(c.theirs), changes, obj(c.base));
    EXPECT_EQ(text(a.object), text(obj(c.merged))) << c.what;
    EXPECT_EQ(a.conflicts, c.conflicts) << c.what;
    // What met a conflict is no longer held; the rest is.
    if (c.conflicts.isEmpty()) EXPECT_EQ(a.kept, changes) << c.what;
    else EXPECT_NE(a.kept, changes) << c.what;
    // Applied again over its own result, the held changes change nothing and tell of no
    // conflict a second time.
    const Applied again = apply(a.object, a.kept, a.object);
    // Held changes are laid over every newer profile, including one that already contains them, so
    // applying must be repeatable. After `["a"]` to `["a","b"]` over `["a","c"]` the result is
    // `["a","c","b"]`; the same edit laid over that must not append a second "b".
    EXPECT_EQ(text(again.object), text(a.object)) << c.what;
    // Here a held addition finds its own record already present and a held removal finds its
    // record already gone. Neither may be taken for the work of another computer, or the user
    // would be told of a conflict with their own edit.
    EXPECT_TRUE(again.conflicts.isEmpty()) << c.what;
  }
}

// The box names a record as the user last saw it: by the new name the user gave it and
// kept; by the name it had before when that rename itself is what was lost.
TEST(ProfileChanges, AConflictNamesTheRecordAsTheUserLastSawIt) {
  const QJsonObject base = obj(R"({"Destinations":{"V":{"Description":"Office","P":"/a"}}})");
  // Two members of one vault change, so the rename and the edit of `P` are separate changes and
  // either can be lost without the other. The two applications below each make a different one
  // collide.
  const QJsonObject ours = obj(R"({"Destinations":{"V":{"Description":"Office NAS","P":"/mine"}}})");
  QList<Change> changes = changesBetween(base, ours);
  // Stores the name from before the rename, "Office", in both changes. The expected sentences show
  // that this stored name is not simply repeated: it gives way to the new name when the rename
  // holds.
  for (Change& c : changes) c.record = recordText(base, c.path);
  // Theirs changed only `P`, from "/a" to "/theirs". The rename finds the description it expects
  // and holds, so the sentence about the lost `P` says "Office NAS".
  const Applied kept = apply(obj(R"({"Destinations":{"V":{"Description":"Office","P":"/theirs"}}})"), changes, ours);
  EXPECT_EQ(kept.conflicts,
            QStringList{"Storage Vault \"Office NAS\" was changed on another computer; that change was kept and yours was not saved."});
  // Now theirs changed only the description. The edit of `P` still finds "/a" and goes through, so
  // there is one sentence, for the rename. It says "Office", neither the server's "Elsewhere" nor
  // the "Office NAS" that the profile passed as `shown` still holds.
  const Applied lost = apply(obj(R"({"Destinations":{"V":{"Description":"Elsewhere","P":"/a"}}})"), changes, ours);
  EXPECT_EQ(lost.conflicts,
            QStringList{"Storage Vault \"Office\" was changed on another computer; that change was kept and yours was not saved."});
}

// A record one side lacks is one addition or one removal of the whole record, named by
// its own name where the record tells it: never a set of each of its members, which
// applied over a profile without the record would each be "deleted on another computer"
// with no name to say.
TEST(ProfileChanges, AnAbsentRecordIsOneAdditionOrOneRemoval) {
  // Holds a filled list and an empty one on purpose: the comparison at the end of the test needs
  // both back, so an addition that dropped the empty `Ranges` would fail.
  const QJsonObject rule =
      obj(R"({"Source":"I","Destination":"V","Description":"Nightly","Schedules":[{"SecondsPast":3600}],"Ranges":[]})");
  const QJsonObject item = obj(R"({"Description":"Docs","Engine":"engine1/file"})");
  const QJsonObject vault = obj(R"({"Description":"Office","DestinationType":1002})");
  // An empty `opened` or `edited` stands for a record that side does not have. The rule rows
  // expect an empty `record` although the rule has a description of its own; the item and vault
  // rows expect the full words for the record.
  struct Case {
    const char* what;
    Path at;
    QJsonObject opened, edited;
    Change::Kind kind;
    QString record;
  } cases[] = {
      {"a rule added", {"BackupRules", "R"}, {}, rule, Change::Kind::AddRecord, QString()},
      {"a rule removed", {"BackupRules", "R"}, rule, {}, Change::Kind::RemoveRecord, QString()},
      {"an item added", {"Sources", "I"}, {}, item, Change::Kind::AddRecord, "Protected Item \"Docs\""},
      {"a vault removed", {"Destinations", "V"}, vault, {}, Change::Kind::RemoveRecord, "Storage Vault \"Office\""},
  };
  for (const Case& c : cases) {
    const QList<Change> changes = changesBetween(c.opened, c.edited, c.at);
    // `ASSERT_` here because the lines below index `changes[0]`, which must not happen on an empty
    // list. A failure ends the whole test, later rows included.
    ASSERT_EQ(changes.size(), 1) << c.what;
    EXPECT_EQ(changes[0].kind, c.kind) << c.what;
    EXPECT_EQ(changes[0].path, c.at) << c.what;
    // The missing side must be Undefined, not an empty object, since the two do not compare equal
    // and only Undefined says "not there". It is spelled out because a default-constructed
    // `QJsonValue` is Null, a third and different state.
    EXPECT_EQ(changes[0].was, c.opened.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(c.opened)) << c.what;
    EXPECT_EQ(changes[0].value, c.edited.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(c.edited))
        << c.what;
    EXPECT_EQ(changes[0].record, c.record) << c.what;
  }
  // A record absent on both sides yields nothing, rather than the addition or removal of an empty
  // record.
  EXPECT_TRUE(changesBetween({}, {}, {"BackupRules", "R"}).isEmpty());
  // Applied over the server's profile, which holds the item and the vault: the rule is
  // there whole, and nothing is said.
  const QJsonObject theirs = obj(R"({"Sources":{"I":{"Description":"Docs"}},"Destinations":{"V":{"Description":"Office"}}})");
  // The change carries the full path given as `at`, so it can be applied to a whole profile
  // although it was computed from the record alone. Theirs has no `BackupRules` at all, so the map
  // has to come into being with the rule. Item `I` and vault `V` must be there: without the item
  // the rule would be taken out again, without the vault it would be a conflict.
  const Applied a = apply(theirs, changesBetween({}, rule, {"BackupRules", "R"}), theirs);
  EXPECT_TRUE(a.conflicts.isEmpty()) << a.conflicts.join(QLatin1Char('\n')).toStdString();
  // `toObject()` of a missing member gives an empty object, so a lost rule shows up as a plain
  // mismatch with `rule`.
  EXPECT_EQ(a.object.value("BackupRules").toObject().value("R").toObject(), rule);
}

TEST(ProfileChanges, AChangeComesBackFromItsStoredForm) {
  // Four edits of different shape: `AccountName` disappears, so its new value is Undefined, which
  // JSON itself cannot hold and the stored form must still bring back; `Emails` is a list edit;
  // `INCLUDE-1` is an edit of numbered members, which needs `prefix`; and item `J` is an added
  // record.
  const QList<Change> changes = changesBetween(
      obj(R"({"AccountName":"a","Emails":["x"],"Sources":{"I":{"EngineProps":{"INCLUDE-1":"/a"}}}})"),
      obj(R"({"Emails":["y"],"Sources":{"I":{"EngineProps":{"INCLUDE-1":"/b"}},"J":{"Description":"new"}}})"));
  ASSERT_EQ(changes.size(), 4);
  // Takes each change by copy so that `record` and `seq` can be given values other than their
  // defaults. A field left at its default would compare equal even if the stored form lost it, so
  // a field added to `Change` should be set here as well.
  for (Change c : changes) {
    c.record = "Protected Item \"x\"";
    // This is 1152921504606846976, far beyond 32 bits, so a stored form that narrowed the sequence
    // number to an `int` would not give it back.
    c.seq = 1ull << 60;
    EXPECT_EQ(Change::fromJson(c.toJson()), c);
  }
}

}  // namespace
}  // namespace pellory::profilechanges
