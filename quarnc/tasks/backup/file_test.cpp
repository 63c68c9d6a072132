/*
 * Checks how a file item's properties become engine arguments and how share passwords are opened.
 * The tests call the parse and argument functions directly, so no engine, server or network share
 * is involved. The first test compares whole argument lists, order included; the second seals
 * passwords under one account password and parses them under the same and another one.
 */
#include "quarnc/tasks/backup/file.h"

#include <gtest/gtest.h>

#include "lib/encoding/base64/base64.h"
#include "libquarn/crypto/crypto.h"

namespace quarnc::tasks::backup {
namespace {

std::string B64(const std::string& s) { return lib::encoding::base64::EncodeToString(s); }

TEST(FileItem, EngineArgumentsFromTheItemAndThePolicy) {
  // No password is set, since none of the items in this test has a share login to open.
  config::CommandLineArguments args;
  using Ex = libquarn::ExtraFileExclusion;
  struct Case {
    const char* what;
    PropertyMap props;
    std::vector<Ex> policy;
    std::vector<std::string> want;
  };
  // In the second row "C:\Users" comes first although its key differs from "INCLUDE-b" by little
  // more than a letter: the order follows the paths. CONFIRM_EFS counts in spite of its "0", and
  // "include-lower" does not count as an include. In the third row the entries with the last field
  // 0, 1 and 3 stay, while 2 and 9 are dropped, and each kept one follows the item's own
  // exclusions of its kind.
  const Case cases[] = {
      {"one folder, one pattern",
       {{"INCLUDE-1", "C:\\Data"}, {"EXCLUDE-1", "*.tmp"}},
       {},
       {"engine", "backup", "--exclude", B64("*.tmp"), "-c", "item-1", "--", B64("C:\\Data")}},
      {"includes sorted, regular expressions, flags, unknown keys ignored",
       {{"INCLUDE-b", "D:\\Projects"},
        {"INCLUDEa", "C:\\Users"},
        {"REXCLUDE-1", "\\.bak$"},
        {"RESCAN_UNCHANGED", ""},
        {"CONFIRM_EFS", "0"},
        {"SOMETHING", "x"},
        {"include-lower", "not a path"}},
       {},
       {"engine", "backup", "--regexclude", B64("\\.bak$"), "-f", "--no-efs-warning", "-c", "item-1", "--",
        B64("C:\\Users"), B64("D:\\Projects")}},
      {"policy exclusions after the item's own; RestrictOS 2 dropped",
       {{"INCLUDE-1", "/srv"}, {"EXCLUDE-1", "*.iso"}, {"REXCLUDE-1", "a"}},
       {Ex{"pagefile.sys", false, 0}, Ex{"mac-only", false, 2}, Ex{"\\.lock$", true, 3}, Ex{"win", false, 1},
        Ex{"nine", true, 9}},
       {"engine", "backup", "--exclude", B64("*.iso"), "--exclude", B64("pagefile.sys"), "--exclude", B64("win"),
        "--regexclude", B64("a"), "--regexclude", B64("\\.lock$"), "-c", "item-1", "--", B64("/srv")}},
  };
  for (const auto& c : cases) {
    auto p = fileTypeEnginePropsParse(args, c.policy, c.props);
    ASSERT_TRUE(p) << c.what << ": " << p.error().Text();
    EXPECT_FALSE(p->useWinVSS) << c.what;
    EXPECT_EQ(fileTypeEngineArgs("item-1", *p), c.want) << c.what;
  }

  auto vss = fileTypeEnginePropsParse(args, {}, {{"INCLUDE-1", "/a"}, {"USE_WIN_VSS", "0"}});
  ASSERT_TRUE(vss);
  // The value "0" does not turn the flag off; having the key is enough.
  EXPECT_TRUE(vss->useWinVSS);
  vss->rewrites.Purport("/snap/a", "/a");
  auto a = fileTypeEngineArgs("i", *vss);
  // Eight arguments: engine, backup, --rewrite-roots and its JSON, -c, the item, "--" and one
  // path.
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(a[2], "--rewrite-roots");
  EXPECT_EQ(a[3], *engine1::filter::rewrite::MarshalRewriteRootPathSet(vss->rewrites));
}

TEST(FileItem, ShareLoginsAreDecryptedOrMalformed) {
  config::CommandLineArguments args;
  args.Password = "account-pw";
  auto sealed = libquarn::crypto::EncryptString("share-secret", "account-pw", libquarn::crypto::kFormatMethodA);
  ASSERT_TRUE(sealed);
  // The raw string keeps the JSON escapes, so four backslashes become two once parsed.
  // PasswordFormat has to name the format that sealed the text, because the parse hands that
  // number to the decryption.
  std::string good = R"({"SharePath":"\\\\nas\\docs","Username":"bob","Password":")" + *sealed +
                     R"(","PasswordFormat":2000})";
  auto p = fileTypeEnginePropsParse(args, {}, {{"INCLUDE-1", "\\\\nas\\docs"}, {"SMBAUTH-1", good}});
  ASSERT_TRUE(p) << p.error().Text();
  ASSERT_EQ(p->smbAuth.size(), 1u);
  EXPECT_EQ(p->smbAuth[0].SharePath, "\\\\nas\\docs");
  EXPECT_EQ(p->smbAuth[0].Password, "share-secret");
  EXPECT_EQ(p->smbAuth[0].PasswordFormat, 0u);
  // The engine's command line never carries the share password.
  for (const auto& arg : fileTypeEngineArgs("i", *p)) EXPECT_EQ(arg.find("share-secret"), std::string::npos);

  // The sealed form has no check of its own: of two passwords sealed under
  // "account-pw", the first fails the padding check under "another-pw", the second
  // passes it and decrypts to bytes that are no text. Neither reaches a login.
  args.Password = "another-pw";
  for (const char* sealedThere : {"Z5cuFfNCRSTTwMwonFBYbxObZ0pWaPmQhDn26Z+FwtUXEa/2KGDbLg==",
                                  "VpJoRr3gVPXl5WfhaFUrVqrUgi1bqmsFfbeOdasHVM6EDjU9t5hUqA=="}) {
    SCOPED_TRACE(sealedThere);
    const std::string login = R"({"SharePath":"\\\\nas\\docs","Username":"bob","Password":")" +
                              std::string(sealedThere) + R"(","PasswordFormat":2000})";
    // Shows that the sealed text itself is good, so the refusal that follows can come from the
    // wrong account password alone.
    auto right = libquarn::crypto::DecryptString(sealedThere, "account-pw", libquarn::crypto::kFormatMethodA);
    ASSERT_TRUE(right);
    EXPECT_EQ(*right, "share-secret");
    auto wrongKey = fileTypeEnginePropsParse(args, {}, {{"SMBAUTH-1", login}});
    ASSERT_FALSE(wrongKey);
    // rfind with position 0 tests for a prefix. The text after it depends on which check failed,
    // so it is not compared.
    EXPECT_EQ(wrongKey.error().Text().rfind("Malformed property 'SMBAUTH-1': ", 0), 0u) << wrongKey.error().Text();
  }
  // Under the wrong password this text decrypts without an error, so its refusal in the loop came
  // from the check for readable text and not from the decryption.
  EXPECT_TRUE(libquarn::crypto::DecryptString("VpJoRr3gVPXl5WfhaFUrVqrUgi1bqmsFfbeOdasHVM6EDjU9t5hUqA==", "another-pw",
                                              libquarn::crypto::kFormatMethodA));

  // The JSON breaks off before there is a password, so this fails in the parser; the error must
  // still name the key.
  auto notJson = fileTypeEnginePropsParse(args, {}, {{"SMBAUTH-x", "{\"SharePath\":"}});
  ASSERT_FALSE(notJson);
  EXPECT_EQ(notJson.error().Text().rfind("Malformed property 'SMBAUTH-x': ", 0), 0u) << notJson.error().Text();
}

}  // namespace
}  // namespace quarnc::tasks::backup
