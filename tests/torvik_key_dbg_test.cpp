// The "key" verb and the diagnostic verbs "cat" and "list" against a local-folder vault.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine1/id.h"
#include "lib/encoding/base64/base64.h"
#include "lib/json/json.h"
#include "tests/support/engine_vault.h"

namespace {

namespace fs = std::filesystem;
using tests::support::FileNames;
using tests::support::ReadWhole;
using tests::support::TorvikRun;
using tests::support::WriteFile;

struct KeyVault : tests::support::EngineVaultTest {
  TorvikRun With(const std::string& password, std::vector<std::string> args, const std::string& input = "") {
    auto saved = env;
    env["QUARN_ENGINE1_PASSWORD"] = password;
    TorvikRun r = Engine(std::move(args), input);
    env = saved;
    return r;
  }
};

// The members of the indented objects that "key list" writes one after the other.
std::vector<lib::json::Value> KeyObjects(const std::string& out) {
  std::vector<lib::json::Value> objs;
  size_t from = 0;
  while (from < out.size()) {
    size_t end = out.find("\n}\n", from);
    if (end == std::string::npos) break;
    auto v = lib::json::Value::Parse(out.substr(from, end + 2 - from));
    EXPECT_TRUE(v) << out;
    if (v) objs.push_back(*v);
    from = end + 3;
  }
  EXPECT_EQ(from, out.size()) << out;
  return objs;
}

TEST_F(KeyVault, AddListAndRemove) {
  std::set<std::string> first = FileNames(vault + "/keys");
  ASSERT_EQ(first.size(), 1u);
  TorvikRun r = Engine({"key", "add"}, "pw2\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("Saved new key (<Key of ")) << r.out;
  EXPECT_TRUE(r.out.ends_with(">)\n")) << r.out;
  EXPECT_EQ(FileNames(vault + "/keys").size(), 2u);
  EXPECT_EQ(With("pw2", {"key", "list"}).code, 0);

  r = Engine({"key", "list"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\n  \"IsCurrent\": ")) << r.out;
  auto objs = KeyObjects(r.out);
  ASSERT_EQ(objs.size(), 2u) << r.out;
  int current = 0;
  std::string other;
  for (const auto& o : objs) {
    if (o.Find("IsCurrent")->AsBool()) {
      current++;
      EXPECT_EQ(o.Find("ID")->Text(), *first.begin());
    } else {
      other = o.Find("ID")->Text();
    }
    EXPECT_GT(o.Find("CreateTime")->Text().size(), 20u);
  }
  EXPECT_EQ(current, 1);

  r = Engine({"key", "rm", *first.begin()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "Can't remove in-use key\n");
  // Upper-case hexadecimal names the same key.
  std::string upper = *first.begin();
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  EXPECT_EQ(Engine({"key", "rm", upper}).err, "Can't remove in-use key\n");

  r = Engine({"key", "rm", other});
  ASSERT_EQ(r.code, 0) << r.err;
  // After the lock's own line, with no line feed.
  EXPECT_TRUE(r.out.ends_with("\nRemoved key.")) << r.out;
  EXPECT_EQ(FileNames(vault + "/keys"), first);
}

TEST_F(KeyVault, PasswdReplacesTheCurrentKey) {
  TorvikRun r = Engine({"key", "passwd"}, "new secret\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\nSaved new key (<Key of "), std::string::npos) << r.out;
  EXPECT_EQ(FileNames(vault + "/keys").size(), 1u);
  r = Engine({"key", "list"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.starts_with("Can't access Storage Vault: ")) << r.err;
  r = With("new secret", {"key", "list"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(KeyObjects(r.out).size(), 1u);
}

TEST_F(KeyVault, BadRequestsFailBeforeTheVaultIsTouched) {
  struct Case {
    std::vector<std::string> args;
    std::string input, err;
  } cases[] = {
      {{"key"}, "", "wrong number of arguments\n"},
      {{"key", "rm"}, "", "wrong number of arguments\n"},
      {{"key", "rm", "a", "b"}, "", "wrong number of arguments\n"},
      {{"key", "passwrd"}, "", "Unknown key sub-command 'passwrd' (expected list, add, rm or passwd)\n"},
      {{"key", "add"}, "", "No new password given on standard input\n"},
      {{"key", "passwd"}, "\n", "No new password given on standard input\n"},
  };
  // A vault that cannot be opened shows that none of these got that far.
  env["QUARN_ENGINE1_PASSWORD"] = "wrong";
  for (const Case& c : cases) {
    TorvikRun r = Engine(c.args, c.input);
    EXPECT_EQ(r.code, 1) << c.args.back();
    EXPECT_EQ(r.err, c.err) << c.args.back();
  }
  EXPECT_EQ(FileNames(vault + "/keys").size(), 1u);
  EXPECT_TRUE(FileNames(vault + "/locks").empty());
}

struct DbgVault : tests::support::EngineVaultTest {
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EngineVaultTest::SetUp());
    std::string src = base + "/src";
    fs::create_directories(src);
    WriteFile(src + "/f.txt", "some content");
    TorvikRun r = Engine({"backup", "-c", "item-1", "--", lib::encoding::base64::EncodeToString(src)});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
  }
  std::string AnyPack() {
    for (const auto& e : fs::recursive_directory_iterator(vault + "/data")) {
      if (e.is_regular_file()) return e.path();
    }
    return "";
  }
};

TEST_F(DbgVault, CatPrintsObjects) {
  TorvikRun r = Engine({"cat", "config", "extra"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\n  \"version\": ")) << r.out;
  EXPECT_TRUE(r.out.ends_with("\n}\n")) << r.out;

  r = Engine({"cat", "masterkey"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\n  \"mac\": {\n    \"k\": ")) << r.out;

  std::string pack = AnyPack();
  std::string id = fs::path(pack).filename();
  r = Engine({"cat", "pack", id});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, ReadWhole(pack));
  EXPECT_EQ(engine1::Hash(r.out).String(), id);
  EXPECT_EQ(r.err, "");

  const std::string original = ReadWhole(pack);
  std::string tampered = original;
  tampered[0] = static_cast<char>(tampered[0] ^ 1);
  WriteFile(pack, tampered);
  r = Engine({"cat", "pack", id});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, tampered);
  EXPECT_EQ(r.err, "Warning: Hash mismatch (Expected '" + id + "' but data has '" + engine1::Hash(tampered).String() +
                       "')\n");
  WriteFile(pack, original);  // the blobs below may live in it

  std::string snap = *FileNames(vault + "/snapshots").begin();
  r = Engine({"cat", "snapshot", snap});
  ASSERT_EQ(r.code, 0) << r.err;
  auto sn = lib::json::Value::Parse(r.out);
  ASSERT_TRUE(sn && sn->Find("tree")) << r.out;
  std::string tree = sn->Find("tree")->Text();
  r = Engine({"cat", "tree", tree});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\n  \"nodes\": [\n")) << r.out;
  EXPECT_TRUE(r.out.ends_with("}\n"));
  r = Engine({"cat", "treeblob", tree});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(engine1::Hash(r.out).String(), tree);

  r = Engine({"cat", "blob", engine1::Hash(std::string("some content")).String()});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "some content");

  std::string index = *FileNames(vault + "/index").begin();
  r = Engine({"cat", "index", index});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\"packs\":[")) << r.out;
  EXPECT_TRUE(r.out.ends_with("}\n"));
}

TEST_F(DbgVault, CatAndListRefuseBadRequests) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"cat"}, "type or ID not specified\n"},
      {{"cat", "tree"}, "type or ID not specified\n"},
      {{"cat", "pack", "a", "b"}, "type or ID not specified\n"},
      {{"list"}, "type not specified\n"},
      {{"list", "packs", "more"}, "type not specified\n"},
  };
  auto saved = env;
  env["QUARN_ENGINE1_PASSWORD"] = "wrong";  // nothing here may get as far as opening
  for (const Case& c : cases) {
    TorvikRun r = Engine(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, c.err) << c.args.size();
  }
  env = saved;
  TorvikRun r = Engine({"cat", "nonsense", std::string(64, '0')});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "invalid type\n");
  r = Engine({"cat", "nonsense", "xyz"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err, "invalid type\n");
  r = Engine({"list", "nonsense"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "invalid type\n");
}

TEST_F(DbgVault, ListNamesFilesByType) {
  TorvikRun r = Engine({"list", "--stat", "all"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> order;
  size_t from = 0;
  while (from < r.out.size()) {
    size_t end = r.out.find('\n', from);
    std::string line = r.out.substr(from, end - from);
    std::string type = line.substr(0, line.find('/'));
    if (order.empty() || order.back() != type) order.push_back(type);
    from = end + 1;
  }
  // tmp holds nothing here; every other type has files (lock: the listing's own).
  EXPECT_EQ(order, (std::vector<std::string>{"data", "snapshot", "index", "lock", "key", "config", "packindex"}));
  EXPECT_NE(r.out.find("config/config\t" + std::to_string(fs::file_size(vault + "/config")) + "\n"),
            std::string::npos)
      << r.out;

  r = Engine({"list", "config"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("config\t")) << r.out;
  EXPECT_NE(r.out, "config\tOK\n");

  r = Engine({"list", "-no-lock", "packs"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string want;
  for (const std::string& p : FileNames(vault + "/data")) want += p + "\tOK\n";
  std::set<std::string> got, wanted;
  for (size_t i = 0, j; i < r.out.size(); i = j + 1) got.insert(r.out.substr(i, (j = r.out.find('\n', i)) - i));
  for (size_t i = 0, j; i < want.size(); i = j + 1) wanted.insert(want.substr(i, (j = want.find('\n', i)) - i));
  EXPECT_EQ(got, wanted);
}

}  // namespace
