/*
 * Checks, on small JSON profiles, what becomes of a user's edits when the server's profile has
 * moved on. The first test runs a table of cases: it records the differences from base to ours,
 * applies them to theirs, compares the resulting profile and the conflict sentences, then applies
 * the kept changes once more to that result. The second test sends each recorded change through
 * its stored form and back. Both parse their inputs with obj, and the table test compares objects
 * as text, so a failure prints readable JSON.
 */
#include "pellory/profilechanges.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace pellory::profilechanges {
namespace {

// A literal that is not a JSON object fails the expectation and prints itself, but the test goes
// on: object() then gives an empty object, so further mismatches in the same case may only follow
// from the bad literal.
QJsonObject obj(const char* json) {
  const QJsonDocument d = QJsonDocument::fromJson(QByteArray(json));
  EXPECT_TRUE(d.isObject()) << json;
  return d.object();
}

// QJsonObject keeps its keys sorted, so two equal objects give the same text whatever the order or
// spacing of the members in the literals. The order inside an array still counts: ["a","c","b"]
// and ["a","b","c"] differ.
std::string text(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// What the user changed from base to ours, recorded and applied over theirs (the
// server's newer profile).
TEST(ProfileChanges, RecordedChangesAppliedOverANewerProfile) {
  // ours and theirs both start from base, and merged is what laying ours' changes over theirs must
  // give. With Emails base [a], ours [a,b] and theirs [a,c], the expected list is [a,c,b]: the
  // server's entries first, then the user's addition. In the exclusion case both sides used
  // EXCLUDE-2 for different paths; /logs keeps that key and /cache is expected under EXCLUDE-4, so
  // both paths stay and no conflict is reported.
  const struct {
    const char* what;
    const char* base;
    const char* ours;
    const char* theirs;
    const char* merged;
    // Whole sentences, matched word for word and in order, so rewording a message means changing
    // it here too. An empty list means that no conflict is expected, and it also selects which
    // check on the kept changes runs in the loop below.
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
       R"({"Emails":["old","other"]})", R"({"Emails":["other","new"]})", {}},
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
  for (const auto& c : cases) {
    // The recording sees only base and ours; theirs first comes in at apply, as the object the
    // changes are laid over. This keeps the server's own edits out of the recorded changes.
    const QList<Change> changes = changesBetween(obj(c.base), obj(c.ours));
    const Applied a = apply(obj(c.theirs), changes, obj(c.base));
    // An EXPECT rather than an ASSERT lets the remaining cases run after a mismatch, and the
    // case's description tells which one failed.
    EXPECT_EQ(text(a.object), text(obj(c.merged))) << c.what;
    // A case with a conflict must keep fewer changes than were recorded, so it also fails if
    // nothing was recorded at all, since no size is below zero.
    EXPECT_EQ(a.conflicts, c.conflicts) << c.what;
    // What met a conflict is no longer held; the rest is.
    if (c.conflicts.isEmpty()) EXPECT_EQ(a.kept.size(), changes.size()) << c.what;
    else EXPECT_LT(a.kept.size(), changes.size()) << c.what;
    // Applied again over its own result, the held changes change nothing.
    EXPECT_EQ(text(apply(a.object, a.kept, obj(c.base)).object), text(a.object)) << c.what;
  }
}

TEST(ProfileChanges, AChangeComesBackFromItsStoredForm) {
  const QList<Change> changes = changesBetween(
      obj(R"({"AccountName":"a","Emails":["x"],"Sources":{"I":{"EngineProps":{"INCLUDE-1":"/a"}}}})"),
      obj(R"({"Emails":["y"],"Sources":{"I":{"EngineProps":{"INCLUDE-1":"/b"}},"J":{"Description":"new"}}})"));
  // Stops the test on a wrong count. With an empty list the loop below would check nothing and the
  // test would pass.
  ASSERT_EQ(changes.size(), 4);
  // Taken by value, because the loop overwrites two fields before the round trip; the recorded
  // list stays as it was.
  for (Change c : changes) {
    c.record = "Protected Item \"x\"";
    // The ull suffix makes this a 64-bit shift; shifting a 32-bit int by 60 would be undefined.
    // The result, 1152921504606846976, has its low 32 bits all zero, so a stored form that cut the
    // number to 32 bits would bring back 0 and fail the comparison.
    c.seq = 1ull << 60;
    EXPECT_EQ(Change::fromJson(c.toJson()), c);
  }
}

}  // namespace
}  // namespace pellory::profilechanges
