#include "pellory/profilechanges.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace pellory::profilechanges {
namespace {

QJsonObject obj(const char* json) {
  const QJsonDocument d = QJsonDocument::fromJson(QByteArray(json));
  EXPECT_TRUE(d.isObject()) << json;
  return d.object();
}

std::string text(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

TEST(ProfileChanges, EachSidesChangesMeetMemberByMember) {
  const struct {
    const char* what;
    const char* base;
    const char* ours;
    const char* theirs;
    const char* merged;
    QList<Path> conflicts;
  } cases[] = {
      {"nothing held: theirs as it is", R"({"A":1,"V":{"K":""}})", R"({"A":1,"V":{"K":""}})",
       R"({"A":2,"V":{"K":"sealed"},"N":true})", R"({"A":2,"N":true,"V":{"K":"sealed"}})", {}},
      {"ours and theirs on different members of one record", R"({"V":{"D":"old","K":""}})",
       R"({"V":{"D":"renamed","K":""}})", R"({"V":{"D":"old","K":"sealed","T":5}})",
       R"({"V":{"D":"renamed","K":"sealed","T":5}})", {}},
      {"the same change on both sides", R"({"A":"x"})", R"({"A":"y"})", R"({"A":"y"})", R"({"A":"y"})", {}},
      {"a record each side added", R"({"D":{}})", R"({"D":{"MINE":{"X":1}}})", R"({"D":{"IMPORTED":{"Y":2}}})",
       R"({"D":{"IMPORTED":{"Y":2},"MINE":{"X":1}}})", {}},
      {"a record ours removed, untouched by theirs", R"({"D":{"A":{"X":1},"B":{"X":2}}})",
       R"({"D":{"B":{"X":2}}})", R"({"D":{"A":{"X":1},"B":{"X":3}}})", R"({"D":{"B":{"X":3}}})", {}},
      {"both changed one member differently: theirs stands", R"({"AccountName":"a","S":{"I":{"D":"x"}}})",
       R"({"AccountName":"mine","S":{"I":{"D":"x"}}})", R"({"AccountName":"theirs","S":{"I":{"D":"y"}}})",
       R"({"AccountName":"theirs","S":{"I":{"D":"y"}}})", {Path{"AccountName"}}},
      {"a list is one member", R"({"E":["a"]})", R"({"E":["a","b"]})", R"({"E":["a","c"]})", R"({"E":["a","c"]})",
       {Path{"E"}}},
      {"a record ours edited, theirs removed", R"({"S":{"I":{"D":"x"}}})", R"({"S":{"I":{"D":"y"}}})", R"({"S":{}})",
       R"({"S":{}})", {Path{"S", "I"}}},
      {"a record ours removed, theirs edited", R"({"S":{"I":{"D":"x","E":1}}})", R"({"S":{}})",
       R"({"S":{"I":{"D":"x","E":2}}})", R"({"S":{"I":{"D":"x","E":2}}})", {Path{"S", "I"}}},
  };
  for (const auto& c : cases) {
    const Merged m = layOver(obj(c.base), obj(c.ours), obj(c.theirs));
    EXPECT_EQ(text(m.object), text(obj(c.merged))) << c.what;
    EXPECT_EQ(m.conflicts, c.conflicts) << c.what;
  }
}

TEST(ProfileChanges, AnEditorsCommitWinsOnTheMembersItChangedOnly) {
  DestinationConfig opened;
  opened.Description = "Vault";
  opened.ModifyTime = 10;
  DestinationConfig edited = opened;  // what the editor's copy holds at Save
  edited.Description = "Renamed";
  edited.ModifyTime = 20;
  DestinationConfig current = opened;  // the vault as a first backup left it meanwhile
  current.EncryptedEncryptionKey = "sealed-key";
  current.RepoInitTimestamp = 1700000000;
  current.Statistics.ClientProvidedSize.Size = 4096;
  current.ModifyTime = 15;
  commitEdit(opened, edited, current);
  EXPECT_EQ(current.Description, "Renamed");
  EXPECT_EQ(current.ModifyTime, 20);
  EXPECT_EQ(current.EncryptedEncryptionKey, "sealed-key");
  EXPECT_EQ(current.RepoInitTimestamp, 1700000000);
  EXPECT_EQ(current.Statistics.ClientProvidedSize.Size, 4096);
}

}  // namespace
}  // namespace pellory::profilechanges
