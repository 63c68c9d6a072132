// Share credentials: the kept encrypted password, the typed one, the share list; and
// the network forms of paths.
#include "pellory/editors/smbcredentials.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <fstream>

#include "pellory/editors/editortesting.h"
#include "pellory/editors/networkpaths.h"
#include "pellory/testing/by_name.h"

namespace pellory {
namespace {

using testing::widget;

// Share and user are fixed, so records from this helper differ only in password and format, and a
// test can compare whole records. In the C++ literal each backslash is doubled: the share is
// \\srv\share.
WinSMBAuth stored(const QString& password, qint64 format) {
  WinSMBAuth a;
  a.SharePath = "\\\\srv\\share";
  a.Username = "bob";
  a.Password = password;
  a.PasswordFormat = format;
  return a;
}

// Three dialogs, one for each way a password gets in: typed into a new entry, loaded in encrypted
// form, and loaded as plain text.
TEST(WinSmbCredentialsDialog, KeptTypedAndResetPasswords) {
  {
    WinSmbCredentialsDialog d({"\\\\srv\\share", "\\\\nas\\docs"});
    EXPECT_EQ(widget<QComboBox>(&d, "networkShare")->count(), 2);
    // Nothing was loaded, so the first share of the list is preselected.
    EXPECT_EQ(widget<QComboBox>(&d, "networkShare")->currentText(), "\\\\srv\\share");
    EXPECT_TRUE(widget<QLineEdit>(&d, "password")->isEnabled());
    EXPECT_EQ(widget<QLineEdit>(&d, "password")->echoMode(), QLineEdit::Password);
    // A share that is not in the list is returned as typed.
    widget<QComboBox>(&d, "networkShare")->setCurrentText("\\\\other\\x");
    QTest::keyClicks(widget<QLineEdit>(&d, "username"), "alice");
    QTest::keyClicks(widget<QLineEdit>(&d, "password"), "s3cret");
    const WinSMBAuth got = d.credentials();
    EXPECT_EQ(got.SharePath, "\\\\other\\x");
    EXPECT_EQ(got.Username, "alice");
    EXPECT_EQ(got.Password, "s3cret");
    EXPECT_EQ(got.PasswordFormat, 0);
  }
  {
    // Encrypted: masked, disabled and returned exactly as stored, never the mask.
    WinSmbCredentialsDialog d({});
    d.loadCredentials(stored("c2VhbGVk", 2002));
    EXPECT_FALSE(widget<QLineEdit>(&d, "password")->isEnabled());
    EXPECT_EQ(widget<QLineEdit>(&d, "password")->text(), "***************");
    // The share list is empty here, yet the share comes back, because the editable combo box also
    // takes a text that is not in its list.
    EXPECT_EQ(d.credentials(), stored("c2VhbGVk", 2002));
    QTest::mouseClick(widget<QToolButton>(&d, "resetPassword"), Qt::LeftButton);
    EXPECT_TRUE(widget<QLineEdit>(&d, "password")->isEnabled());
    EXPECT_EQ(widget<QLineEdit>(&d, "password")->text(), "");
    // Reset affects the password and its format only; share and user name stay.
    EXPECT_EQ(d.credentials(), stored("", 0));
    QTest::keyClicks(widget<QLineEdit>(&d, "password"), "new");
    EXPECT_EQ(d.credentials(), stored("new", 0));
  }
  {
    // Plain: shown (masked by the echo) in an enabled field.
    WinSmbCredentialsDialog d({"\\\\srv\\share"});
    d.loadCredentials(stored("plain", 0));
    EXPECT_TRUE(widget<QLineEdit>(&d, "password")->isEnabled());
    EXPECT_EQ(widget<QLineEdit>(&d, "password")->text(), "plain");
    EXPECT_EQ(d.credentials(), stored("plain", 0));
  }
}

// Points QUARN_DRIVES_DIR at a temporary folder in which N.unc holds the share behind drive N.
TEST(NetworkPaths, UniversalFormsOverTheDriveMap) {
  QTemporaryDir drives;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a path is looked up.
  std::ofstream(drives.filePath("N.unc").toStdString()) << "\\\\srv\\share\n";
  const char* old = std::getenv("QUARN_DRIVES_DIR");
  // Copied into a string, because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  setenv("QUARN_DRIVES_DIR", drives.path().toUtf8().constData(), 1);
  // The drive part "N:" is replaced by the share and the slashes after it become backslashes. The
  // next check shows that a lower-case letter finds the same drive.
  EXPECT_EQ(toUniversalPath("N:/d/x"), "\\\\srv\\share\\d\\x");
  EXPECT_EQ(toUniversalPath("n:\\d"), "\\\\srv\\share\\d");
  EXPECT_EQ(toUniversalPath("C:/local/x"), "C:/local/x");  // unchanged, slashes kept
  EXPECT_EQ(toUniversalPath("/data/x"), "/data/x");
  // A variable that was unset must be unset again, not left as an empty string.
  if (old) {
    setenv("QUARN_DRIVES_DIR", saved.c_str(), 1);
  } else {
    unsetenv("QUARN_DRIVES_DIR");
  }
  struct Case {
    const char* path;
    bool unc;
  } cases[] = {{"\\\\srv\\share", true}, {"//srv/share", true}, {"C:/x", false}, {"/x", false}, {"\\x", false}, {"", false}};
  // It takes two leading separators, of either kind; a single backslash or an empty path is not
  // enough.
  for (const auto& c : cases) EXPECT_EQ(isUncPath(c.path), c.unc) << c.path;
}

}  // namespace
}  // namespace pellory
