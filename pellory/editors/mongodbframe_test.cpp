// The MongoDB frame: its form as a new item meets it, what each connection type keeps
// of the settings record, the SSH tunnel and replica-member dialogs, settings that do
// not read, and choosing databases through the real "mongodbbrowse" with the MongoDB
// stand-ins on PATH.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <fstream>
#include <memory>

#include "pellory/editors/engineframes.h"
#include "pellory/editors/mongodbframe.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"
#include "pellory/testing/modal.h"
#include "tests/support/db_standins.h"
#include "tests/support/temp_dir.h"

namespace pellory {
namespace {

using testing::widget;

// The dialog of type T that `owner` shows now (dialogs that finished are gone first).
template <typename T>
T* openedDialog(QObject* owner) {
  // A finished dialog that was handed to deleteLater stays a child of its owner until the event
  // loop delivers the deletion, so it is forced through here. The null receiver covers objects of
  // the whole program, so a pointer to a dialog closed earlier must not be used after this call.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The search goes through all descendants, so a dialog counts only if the owner is among its
  // ancestors. With none visible the result is null, which callers have to check before they use
  // it.
  for (T* d : owner->findChildren<T*>()) {
    if (d->isVisible()) return d;
  }
  return nullptr;
}

// A missing or unreadable "ALL_SETTINGS" gives an empty object rather than an error, so a check on
// one of its keys has to be written so that an absent key fails it.
QJsonObject settings(const EngineProps& props) {
  return QJsonDocument::fromJson(props.value("ALL_SETTINGS").toUtf8()).object();
}

// Parsing and writing the literal again gives compact text, so a test can spread its JSON over
// several source lines. A literal that does not parse would not come through as written.
QString settingsText(const char* json) {
  return QString::fromUtf8(QJsonDocument::fromJson(json).toJson(QJsonDocument::Compact));
}

// Goes through the real OK button instead of calling accept() on the dialog, so the button box's
// wiring is exercised too.
void accept(QDialog* d) {
  QTest::mouseClick(d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Adds a replica-set member as the user does: "+", the address typed, OK.
void addReplicaMember(MongoDBEngineFrame& f, const QString& address) {
  // The click has to return while the dialog is still open. A slot that ran the dialog with exec()
  // would block here, and the lines that fill it in would not be reached.
  widget<QToolButton>(&f, "addReplicaMember")->click();
  auto* d = openedDialog<AddReplicaMemberDialog>(&f);
  // A failed ASSERT leaves only this helper, not the test that called it, and it needs a function
  // returning void.
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "MongoDB Replica Set Member");
  QTest::keyClicks(widget<QLineEdit>(d, "replicaMemberText"), address);
  accept(d);
}

// The member addresses as the list shows them.
QStringList memberTexts(MongoDBEngineFrame& f) {
  // Reads the rows of the widget, not the record, so a list that was not refreshed after a change
  // shows up as a difference.
  QStringList out;
  auto* list = widget<QTreeWidget>(&f, "replicaMemberItems");
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(0);
  return out;
}

TEST(MongoDBFrame, ANewItemShowsADirectConnectionToTheStandardPort) {
  MongoDBEngineFrame f(nullptr);
  // An empty map stands for a new item: with no "ALL_SETTINGS" to read, the widgets and the record
  // written back both have to come from defaults.
  f.setEngineProps({});
  EXPECT_EQ(widget<QTabWidget>(&f, "mongodbTabArea")->currentIndex(), 0);
  EXPECT_EQ(widget<QTabWidget>(&f, "mongodbTabArea")->tabText(0), "Authentication");
  EXPECT_EQ(widget<QComboBox>(&f, "mongoConnType")->currentText(), "Direct Connection");
  EXPECT_EQ(widget<QStackedWidget>(&f, "connTypeStack")->currentWidget()->objectName(), "mongoDirectAllPage");
  EXPECT_EQ(widget<QLineEdit>(&f, "mongodbHost")->text(), "");
  EXPECT_EQ(widget<QLineEdit>(&f, "mongodbHost")->placeholderText(), "localhost");
  EXPECT_EQ(widget<QSpinBox>(&f, "mongodbPort")->value(), 27017);
  EXPECT_EQ(widget<QSpinBox>(&f, "mongodbPort")->minimum(), 1);
  EXPECT_EQ(widget<QSpinBox>(&f, "mongodbPort")->maximum(), 65535);
  EXPECT_EQ(widget<QSpinBox>(&f, "mongoSSHRemotePort")->minimum(), 0);
  EXPECT_EQ(widget<QSpinBox>(&f, "mongoSSHRemotePort")->maximum(), 65536);
  EXPECT_EQ(widget<QLineEdit>(&f, "lineEdit")->text(), "localhost");
  EXPECT_FALSE(widget<QLineEdit>(&f, "lineEdit")->isEnabled());
  // Compares text() because the box shows a word where value() would still give a number.
  EXPECT_EQ(widget<QSpinBox>(&f, "spinBox")->text(), "Random");
  EXPECT_FALSE(widget<QSpinBox>(&f, "spinBox")->isEnabled());
  EXPECT_EQ(widget<QComboBox>(&f, "replicaReadPreference")->currentText(), "Primary");
  const QList<QAction*> menu = widget<QToolButton>(&f, "mongodbItemAdd")->menu()->actions();
  // The separator is an action too, so three commands make four entries, and the add commands sit
  // at positions 2 and 3.
  ASSERT_EQ(menu.size(), 4);
  EXPECT_EQ(menu[0]->text(), "Choose tables...");
  EXPECT_TRUE(menu[1]->isSeparator());
  EXPECT_EQ(menu[2]->text(), "Add all database items");
  EXPECT_EQ(menu[3]->text(), "Add single item by name...");

  const EngineProps props = f.getEngineProps();
  EXPECT_EQ(props.keys(), QStringList{"ALL_SETTINGS"}) << "no database row";
  const QJsonObject s = settings(props);
  // The fallbacks here and below are the opposite of the expected value. If "Server" were not
  // written, toString("x") would give "x" and fail, while a plain toString() would give "" and
  // pass.
  EXPECT_EQ(s["Server"].toString("x"), "");
  EXPECT_EQ(s["Port"].toInt(), 27017);
  EXPECT_FALSE(s["UseReplica"].toBool(true));
  EXPECT_FALSE(s["UseSSH"].toBool(true));
  const QJsonObject ssh = s["SSHConnection"].toObject();
  EXPECT_EQ(ssh["SSHServer"].toString("x"), "");
  EXPECT_EQ(ssh["SSHAuthMode"].toInt(-1), 0);
  EXPECT_FALSE(ssh["SSHCustomAuth_UseKnownHostsFile"].toBool(true));
  EXPECT_FALSE(ssh["SSHCustomAuth_AllowAnyHostKey"].toBool(true)) << "the host key is checked unless asked";
  // Indented JSON puts a space after each colon. Looking for one works because the defaults hold
  // no spaces; a default value containing a space would fail here even in compact form.
  EXPECT_FALSE(props.value("ALL_SETTINGS").contains(' ')) << "compact JSON";

  // No parent is passed, so the unique_ptr is the frame's only owner. An unknown type or a frame
  // of another class would make the cast null.
  std::unique_ptr<ISourceEngine> made(createEngineFrameFor("engine1/mongodb", nullptr));
  EXPECT_NE(dynamic_cast<MongoDBEngineFrame*>(made.get()), nullptr) << "the type's row in the frame table";
}

// One frame is carried through the connection types in turn, so each step starts from the values
// the earlier steps left, and the order of the blocks matters.
TEST(MongoDBFrame, EachConnectionTypeKeepsWhatItDoesNotShow) {
  MongoDBEngineFrame f(nullptr);
  // "OTHER" is neither the settings key nor a selection key. It is missing from the keys read back
  // below, so the frame returns what it understands, not the map it was given.
  f.setEngineProps({{"ALL_SETTINGS", R"({"Server":"db1","Port":27018,"Username":"u","Password":"p"})"},
                    {"DATABASE-shop", "shop"},
                    {"OTHER", "dropped"}});
  EXPECT_EQ(widget<QLineEdit>(&f, "mongodbHost")->text(), "db1");
  EXPECT_EQ(widget<QSpinBox>(&f, "mongodbPort")->value(), 27018);
  ASSERT_EQ(widget<QTreeWidget>(&f, "mongodbItems")->topLevelItemCount(), 1);
  EXPECT_EQ(widget<QTreeWidget>(&f, "mongodbItems")->topLevelItem(0)->text(1), "Database 'shop'");

  // Replica Set: server and port stay as they were.
  widget<QComboBox>(&f, "mongoConnType")->setCurrentIndex(2);
  EXPECT_EQ(widget<QStackedWidget>(&f, "connTypeStack")->currentWidget()->objectName(), "mongoReplicaPage");
  widget<QLineEdit>(&f, "replicaName")->setText("rs0");
  // The stored value is found by position: index 3, the fourth entry, is stored as
  // "secondaryPreferred". Reordering the box without kReadPreferences would store a different
  // preference from the one shown.
  widget<QComboBox>(&f, "replicaReadPreference")->setCurrentIndex(3);
  addReplicaMember(f, "a:27017");
  addReplicaMember(f, "b:27017");
  EngineProps props = f.getEngineProps();
  EXPECT_EQ(props.keys(), (QStringList{"ALL_SETTINGS", "DATABASE-shop"}));
  QJsonObject s = settings(props);
  // The direct page is hidden now, so its fields must come from the loaded record, not from the
  // replica page.
  EXPECT_EQ(s["Server"].toString(), "db1");
  EXPECT_EQ(s["Port"].toInt(), 27018);
  EXPECT_TRUE(s["UseReplica"].toBool());
  EXPECT_FALSE(s["UseSSH"].toBool(true));
  EXPECT_EQ(s["ReplicaName"].toString(), "rs0");
  EXPECT_EQ(s["ReadPreference"].toString(), "secondaryPreferred");
  EXPECT_EQ(s["ReplicaMembers"].toArray(), (QJsonArray{"a:27017", "b:27017"}));

  // Loading the same settings again shows each member once.
  f.setEngineProps(props);
  // The list already held two rows before these two loads. A load that appended without clearing
  // would end with 2 + 2 + 2 = 6 rows.
  f.setEngineProps(props);
  EXPECT_EQ(widget<QTreeWidget>(&f, "replicaMemberItems")->topLevelItemCount(), 2);

  // Back to direct: the direct page's values again.
  widget<QComboBox>(&f, "mongoConnType")->setCurrentIndex(0);
  widget<QLineEdit>(&f, "mongodbHost")->setText("db2");
  s = settings(f.getEngineProps());
  EXPECT_EQ(s["Server"].toString(), "db2");
  EXPECT_FALSE(s["UseReplica"].toBool(true));
  EXPECT_EQ(s["ReplicaName"].toString(), "rs0") << "kept while not shown";

  // SSH tunnel: the remote address and port.
  widget<QComboBox>(&f, "mongoConnType")->setCurrentIndex(1);
  widget<QLineEdit>(&f, "mongoSSHRemoteAddress")->setText("10.0.0.5");
  widget<QSpinBox>(&f, "mongoSSHRemotePort")->setValue(27019);
  s = settings(f.getEngineProps());
  EXPECT_TRUE(s["UseSSH"].toBool());
  // The direct and tunnel pages share the record's "Server" and "Port" keys, so the tunnel's
  // address replaces "db2". Which page's widgets are read depends on the connection type.
  EXPECT_EQ(s["Server"].toString(), "10.0.0.5");
  EXPECT_EQ(s["Port"].toInt(), 27019);
  EXPECT_TRUE(s.contains("SSHConnection"));

  // A read preference this version does not know shows no entry and is kept.
  f.setEngineProps({{"ALL_SETTINGS", R"({"UseReplica":true,"ReadPreference":"fastest"})"}});
  // Index -1 has no entry in kReadPreferences, so it must not be used as a lookup when the record
  // is written. The loaded text stays unless a known entry is chosen.
  EXPECT_EQ(widget<QComboBox>(&f, "replicaReadPreference")->currentIndex(), -1);
  EXPECT_EQ(settings(f.getEngineProps())["ReadPreference"].toString(), "fastest");
}

TEST(MongoDBFrame, AStoredPortOfZeroIsTheStandardPort) {
  // The cases are a zero on the direct page, no port at all, and a zero on the tunnel page. The
  // last matters because that page's box accepts 0, so its range alone would not turn it into
  // 27017. Each case gets a new frame, so no port carries over.
  for (const char* json : {R"({"Server":"db","Port":0})", R"({"Server":"db"})", R"({"UseSSH":true,"Port":0})"}) {
    MongoDBEngineFrame f(nullptr);
    f.setEngineProps({{"ALL_SETTINGS", json}});
    EXPECT_EQ(settings(f.getEngineProps())["Port"].toInt(), 27017) << json;
  }
}

TEST(MongoDBFrame, CertificateSettingsLoadOnlyWithSSLAndAreNotLostWithoutIt) {
  const char* off = R"({"UseSSL":false,"ServerSSLPEMPath":"/ca.pem","ClientSSLPEMPath":"/client.pem",)"
                    R"("SSLClientKeyPassword":"kp","AllowInvalidCertificate":true})";
  MongoDBEngineFrame f(nullptr);
  f.setEngineProps({{"ALL_SETTINGS", off}});
  // With SSL off the stored path is held in the record only, and the box stays empty and disabled.
  EXPECT_EQ(widget<QLineEdit>(&f, "sslCAFilePath")->text(), "");
  EXPECT_FALSE(widget<QCheckBox>(&f, "allowInvalidCert")->isChecked());
  EXPECT_FALSE(widget<QLineEdit>(&f, "sslCAFilePath")->isEnabled());
  // While SSL is off the certificate widgets must be skipped when the record is built. Copying
  // them regardless would write "" over "/ca.pem" and false over the stored flag.
  QJsonObject s = settings(f.getEngineProps());
  EXPECT_EQ(s["ServerSSLPEMPath"].toString(), "/ca.pem");
  EXPECT_EQ(s["ClientSSLPEMPath"].toString(), "/client.pem");
  EXPECT_EQ(s["SSLClientKeyPassword"].toString(), "kp");
  EXPECT_TRUE(s["AllowInvalidCertificate"].toBool());
  // Ticking SSL brings the stored paths back into the boxes.
  widget<QCheckBox>(&f, "useSSL")->setChecked(true);
  // The text comes from the kept record, since the box was empty until now; that is why the record
  // has to survive the earlier getEngineProps call unchanged.
  EXPECT_EQ(widget<QLineEdit>(&f, "sslCAFilePath")->text(), "/ca.pem");
  widget<QLineEdit>(&f, "sslCCFilePath")->setText("/other.pem");
  s = settings(f.getEngineProps());
  EXPECT_TRUE(s["UseSSL"].toBool());
  EXPECT_EQ(s["ClientSSLPEMPath"].toString(), "/other.pem");
  // Ticking SSL restored the paths but not this flag. The box stays unticked, so the stored true
  // is written back as false, and accepting an invalid certificate has to be chosen again.
  EXPECT_FALSE(s["AllowInvalidCertificate"].toBool(true)) << "with SSL on the boxes decide";

  // Here SSL is on from the start, so the load itself fills the boxes, the host name flag
  // included, without the user ticking anything.
  MongoDBEngineFrame on(nullptr);
  on.setEngineProps({{"ALL_SETTINGS", R"({"UseSSL":true,"ServerSSLPEMPath":"/ca.pem","ClientSSLPEMPath":"/c.pem",)"
                                       R"("AllowInvalidHostname":true})"}});
  EXPECT_EQ(widget<QLineEdit>(&on, "sslCAFilePath")->text(), "/ca.pem");
  EXPECT_EQ(widget<QLineEdit>(&on, "sslCCFilePath")->text(), "/c.pem");
  EXPECT_TRUE(widget<QCheckBox>(&on, "allowInvalidHostName")->isChecked());
  s = settings(on.getEngineProps());
  EXPECT_EQ(s["ServerSSLPEMPath"].toString(), "/ca.pem");
  EXPECT_EQ(s["ClientSSLPEMPath"].toString(), "/c.pem");
}

TEST(MongoDBFrame, SettingsThatDoNotReadAreKeptUntilTheConnectionChanges) {
  MongoDBEngineFrame f(nullptr);
  // isVisible() is false for a child of a window that is not shown, so without this the warning
  // check below would fail even with the label switched on.
  f.show();
  const QString broken = R"({"Server": "db", "Port": )";
  f.setEngineProps({{"ALL_SETTINGS", broken}, {"ALL_DATABASES", "1"}});
  EXPECT_TRUE(widget<QLabel>(&f, "settingsWarning")->isVisible());
  // Nothing was edited, so the text goes back byte for byte. The frame compares the widgets'
  // settings with those taken right after the load and keeps the old text while they are equal.
  EXPECT_EQ(f.getEngineProps(), (EngineProps{{"ALL_SETTINGS", broken}, {"ALL_DATABASES", "1"}}));
  // A database action rebuilds the map and still keeps the text.
  f.setEngineProps(f.getEngineProps());
  // The text has to survive being read out and loaded again, because a load resets the frame's
  // state and must mark the same text as unreadable once more.
  EXPECT_EQ(f.getEngineProps().value("ALL_SETTINGS"), broken);
  // The edit makes the widgets differ from the settings noted at load, so from here a record built
  // from the widgets replaces the whole unreadable text.
  widget<QLineEdit>(&f, "mongodbHost")->setText("db3");
  EXPECT_EQ(settings(f.getEngineProps())["Server"].toString(), "db3");
  f.setEngineProps({{"ALL_SETTINGS", R"({"Server":"ok"})"}});
  // A readable load must also clear the kept text and the warning, or the next read could return
  // the earlier broken settings.
  EXPECT_FALSE(widget<QLabel>(&f, "settingsWarning")->isVisible());
  // Unknown keys of a readable record go back as they came.
  f.setEngineProps({{"ALL_SETTINGS", R"({"Server":"ok","FutureOption":7})"}});
  EXPECT_EQ(settings(f.getEngineProps())["FutureOption"].toInt(), 7);
}

TEST(MongoDBFrame, TheTunnelDialogMapsItsEntriesToTheRecord) {
  MongoDBEngineFrame f(nullptr);
  f.setEngineProps({{"ALL_SETTINGS", settingsText(R"({"UseSSH":true,"SSHConnection":{"SSHServer":"jump:22",
      "SSHUsername":"me","SSHAuthMode":1,"SSHPassword":"sp","SSHPrivateKey":"",
      "SSHCustomAuth_UseKnownHostsFile":true,"SSHCustomAuth_KnownHostsFile":"/kh"}})")}});
  widget<QPushButton>(&f, "sshTunnelOptions")->click();
  auto* d = openedDialog<SSHTunnelDialog>(&f);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "SSH Tunnel");
  EXPECT_EQ(widget<QLineEdit>(d, "sshServer")->text(), "jump:22");
  // Box positions and stored modes are one apart: mode 1 is position 0 (password) and mode 2 is
  // position 1 (private key). Mode 0, which a new item has, also opens on position 1.
  EXPECT_EQ(widget<QComboBox>(d, "sshAuthMode")->currentIndex(), 0) << "mode 1, password";
  EXPECT_TRUE(widget<QLineEdit>(d, "sshPassword")->isEnabled());
  EXPECT_FALSE(widget<QPlainTextEdit>(d, "sshPrivateKey")->isEnabled());
  EXPECT_EQ(widget<QLineEdit>(d, "sshPassword")->echoMode(), QLineEdit::Password);
  // The record holds no position, only two flags. The known-hosts flag gives the custom file, the
  // any-key flag gives AllowAnyHostKey, and neither gives VerifyKnownHosts.
  EXPECT_EQ(widget<QComboBox>(d, "sshKnownHostOptions")->currentIndex(), SSHTunnelDialog::VerifyCustomFile);
  EXPECT_TRUE(widget<QLineEdit>(d, "sshKnownHostFilePath")->isEnabled());
  EXPECT_EQ(widget<QLineEdit>(d, "sshKnownHostFilePath")->text(), "/kh");
  // Changing the index emits the box's signal, and its slot swaps which of the two secret fields
  // is enabled. The disabled field keeps its text.
  widget<QComboBox>(d, "sshAuthMode")->setCurrentIndex(1);
  EXPECT_TRUE(widget<QPlainTextEdit>(d, "sshPrivateKey")->isEnabled());
  EXPECT_FALSE(widget<QLineEdit>(d, "sshPassword")->isEnabled());
  widget<QPlainTextEdit>(d, "sshPrivateKey")->setPlainText("-----KEY-----");
  widget<QComboBox>(d, "sshKnownHostOptions")->setCurrentIndex(SSHTunnelDialog::AllowAnyHostKey);
  EXPECT_FALSE(widget<QToolButton>(d, "sshKnownHostBrowse")->isEnabled());
  accept(d);
  // Accepting the dialog alone brings its fields into the frame's record; no other step is needed
  // before the settings are read.
  QJsonObject ssh = settings(f.getEngineProps())["SSHConnection"].toObject();
  EXPECT_EQ(ssh["SSHAuthMode"].toInt(), 2);
  EXPECT_EQ(ssh["SSHPrivateKey"].toString(), "-----KEY-----");
  EXPECT_EQ(ssh["SSHPassword"].toString(), "sp") << "both secrets are kept, whichever mode";
  // The flags exclude each other, so choosing any host key has to clear the one that was loaded as
  // true.
  EXPECT_FALSE(ssh["SSHCustomAuth_UseKnownHostsFile"].toBool(true));
  EXPECT_TRUE(ssh["SSHCustomAuth_AllowAnyHostKey"].toBool()) << "an explicit choice, stored";

  // Stored, it comes back; a new item (mode 0) opens on "Private key" and verifies.
  f.setEngineProps(f.getEngineProps());
  widget<QPushButton>(&f, "sshTunnelOptions")->click();
  d = openedDialog<SSHTunnelDialog>(&f);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(widget<QComboBox>(d, "sshKnownHostOptions")->currentIndex(), SSHTunnelDialog::AllowAnyHostKey);
  d->reject();
  // setEngineProps is not called on this frame, so the constructor alone must leave a record that
  // the dialog can load.
  MongoDBEngineFrame fresh(nullptr);
  widget<QPushButton>(&fresh, "sshTunnelOptions")->click();
  d = openedDialog<SSHTunnelDialog>(&fresh);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(widget<QComboBox>(d, "sshAuthMode")->currentIndex(), 1);
  EXPECT_EQ(widget<QComboBox>(d, "sshKnownHostOptions")->currentIndex(), SSHTunnelDialog::VerifyKnownHosts);
  widget<QLineEdit>(d, "sshServer")->setText("changed");
  d->reject();
  EXPECT_EQ(settings(fresh.getEngineProps())["SSHConnection"].toObject()["SSHServer"].toString(), "")
      << "Cancel changes nothing";
}

TEST(MongoDBFrame, ReplicaMembersAreAddedEditedAndRemovedByIndex) {
  MongoDBEngineFrame f(nullptr);
  auto add = [&f](const QString& address) { addReplicaMember(f, address); };
  add("a:1");
  // The dialog is accepted with nothing typed and no row is added, so "b:2" takes index 1, not 2.
  add("");
  add("b:2");
  add(" c:3 ");
  EXPECT_EQ(memberTexts(f), (QStringList{"a:1", "b:2", " c:3 "})) << "empty ignored, the rest as typed";
  // Only the selection is set, not the current item, so the edit and remove buttons have to find
  // their row through the selection.
  widget<QTreeWidget>(&f, "replicaMemberItems")->topLevelItem(1)->setSelected(true);
  widget<QToolButton>(&f, "editReplicaMember")->click();
  auto* d = openedDialog<AddReplicaMemberDialog>(&f);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(widget<QLineEdit>(d, "replicaMemberText")->text(), "b:2");
  widget<QLineEdit>(d, "replicaMemberText")->setText("b:20");
  accept(d);
  EXPECT_EQ(memberTexts(f), (QStringList{"a:1", "b:20", " c:3 "}));
  widget<QTreeWidget>(&f, "replicaMemberItems")->topLevelItem(0)->setSelected(true);
  widget<QToolButton>(&f, "removeReplicaMember")->click();
  EXPECT_EQ(memberTexts(f), (QStringList{"b:20", " c:3 "}));
  // Removing row 0 moves " c:3 " from index 2 to 1, and its stored index must follow. A leftover 2
  // would point past the end of the two remaining addresses at the next edit or removal.
  EXPECT_EQ(widget<QTreeWidget>(&f, "replicaMemberItems")
                ->topLevelItem(1)
                ->data(0, MongoDBEngineFrame::MemberIndexRole)
                .toInt(),
            1);
}

// The real torvik in the GUI's folder, the MongoDB stand-ins first on PATH.
class MongoDBBrowse : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.installRealEngine();
    // The old value is saved before it is changed, so that TearDown can put it back.
    path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(tools.dir) + ":" + path);
  }
  // The environment belongs to the whole process. Without this, later tests would search a
  // temporary folder that is already gone.
  void TearDown() override { qputenv("PATH", path); }

  pellory::testing::InstallFolder folder;
  tests::support::TempDir tmp{"gui-mongo"};
  tests::support::MongoStandIns tools{tmp.Path()};
  QByteArray path;
};

TEST_F(MongoDBBrowse, ChoosingTablesListsTheServersDatabasesWithTheSettingsOnStandardInput) {
  MongoDBEngineFrame f(nullptr);
  f.setEngineProps({{"ALL_SETTINGS", R"({"Server":"db7","Port":0,"Password":"db-secret-1",)"
                                     R"("SSLClientKeyPassword":"key-secret-2","SSHConnection":{"SSHPassword":"ssh-3"}})"},
                    {"DATABASE-x", "gone"}});
  // Changed after the load, so the browse proves that it sends what the widgets show now and not
  // the settings first loaded.
  widget<QLineEdit>(&f, "mongodbPassword")->setText("db-secret-9");
  widget<QAction>(&f, "actionChoose_tables")->trigger();
  auto* b = openedDialog<MongoDBBrowserDialog>(&f);
  ASSERT_NE(b, nullptr);
  const CommandInput cmd = b->browseCommand();
  EXPECT_EQ(cmd.args, (QStringList{"cmd", "-Action", "mongodbbrowse", "-ValidateConfig=false"}));
  // Byte equality ties the two paths together: the browse tests exactly the settings that would be
  // saved.
  EXPECT_EQ(cmd.stdinBytes, f.getEngineProps().value("ALL_SETTINGS").toUtf8()) << "the settings as shown";
  EXPECT_TRUE(cmd.stdinBytes.contains("db-secret-9"));
  EXPECT_EQ(b->rootLabel(), "db7");
  // The listing comes from a real child process, so the test keeps the event loop running for up
  // to 60 seconds until the root row appears.
  ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QTreeWidget>(b, "itemArea")->topLevelItemCount() == 1; }, 60000));
  QTreeWidgetItem* root = widget<QTreeWidget>(b, "itemArea")->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(0)->text(0), "admin");
  EXPECT_EQ(root->child(1)->text(0), "local");
  const auto runs = tools.Runs("mongo");
  ASSERT_EQ(runs.size(), 1u);
  // Only the first five arguments are compared. The host is "db7" as loaded, and the stored port
  // of 0 has become 27017 by the time it reaches the shell.
  EXPECT_EQ(std::vector<std::string>(runs[0].begin(), runs[0].begin() + 5),
            (std::vector<std::string>{"--quiet", "--host", "db7", "--port", "27017"}))
      << "the port of 0 and the settings reached the listing";
  // The word is part of both "db-secret-9" and "key-secret-2", so one search covers the two
  // passwords on the shell's command line, and the next line does the same for the browse command.
  for (const auto& a : runs[0]) EXPECT_EQ(a.find("secret"), std::string::npos) << a;
  for (const QString& a : cmd.args) EXPECT_EQ(a.indexOf("secret"), -1) << a.toStdString();

  root->child(1)->setCheckState(0, Qt::Checked);
  accept(b);
  // The add button itself opens the same browser.
  QTest::mouseClick(widget<QToolButton>(&f, "mongodbItemAdd"), Qt::LeftButton);
  // This call may delete the browser accepted above, so its rows are not used again and root is
  // fetched anew from the new dialog.
  auto* again = openedDialog<MongoDBBrowserDialog>(&f);
  ASSERT_NE(again, nullptr);
  // Seeded from the frame's map: the second listing shows the chosen database checked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return widget<QTreeWidget>(again, "itemArea")->topLevelItemCount() == 1; }, 60000));
  root = widget<QTreeWidget>(again, "itemArea")->topLevelItem(0);
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(0)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(root->child(1)->checkState(0), Qt::Checked) << "seeded from the frame's map";
  again->reject();
  // The browse writes its choices under numbered keys from 0, so "local" is stored as
  // "DATABASE-0". Rejecting the second browser leaves that first choice in place.
  EXPECT_EQ(f.getEngineProps().value("DATABASE-0"), "local");
  EXPECT_FALSE(f.getEngineProps().contains("DATABASE-x")) << "the browse replaces the selection";
  EXPECT_EQ(settings(f.getEngineProps())["Password"].toString(), "db-secret-9") << "settings pass through";
}

TEST_F(MongoDBBrowse, AFailedBrowseShowsItsErrorWithoutTheSecretsAndChangesNothing) {
  std::ofstream(tools.dir + "/fail") << "";
  MongoDBEngineFrame f(nullptr);
  const EngineProps stored{{"ALL_SETTINGS", settingsText(R"({"Server":"db","Password":"pw-1"})")},
                           {"DATABASE-a", "a"}};
  f.setEngineProps(stored);
  // Taken from the frame rather than from the stored map, because a load fills in defaults: the
  // stored text has two keys, while the text read back also holds the port and others.
  const EngineProps before = f.getEngineProps();
  QString message, details;
  // Must be set before the browse is triggered, as the box appears while events are being
  // processed below. The text is copied out because the box does not outlive its closing.
  pellory::testing::onModalBox([&](QMessageBox* box) {
    message = box->text().trimmed();
    details = box->detailedText();
  });
  widget<QAction>(&f, "actionChoose_tables")->trigger();
  // A nonempty message is the sign that the box was shown, so the wait ends on the failure itself
  // and not after a fixed time.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 60000));
  EXPECT_EQ(message, "Failed to browse MongoDB databases.");
  EXPECT_NE(details.indexOf("Authentication failed."), -1) << details.toStdString();
  EXPECT_EQ(f.getEngineProps(), before);

  // Whatever the child prints, the error box never shows a secret of the settings.
  MongoDBBrowserDialog b(&f);
  // One secret is the beginning of the other, so the order of replacement matters: replacing
  // "pw-1" first would turn the longer one into "********-longer".
  b.setConnection("db", stored.value("ALL_SETTINGS"), QStringList{"pw-1", "pw-1-longer"});
  CommandOutput out;
  out.exitCode = 1;
  // Each stream carries a secret, because both can end up in the details; the last check shows
  // that standard output does.
  out.stdoutBytes = "tried --password pw-1-longer\n";
  out.stderrBytes = "ERROR: login pw-1 refused\n";
  pellory::testing::onModalBox([&](QMessageBox* box) { details = box->detailedText(); });
  // Called directly with a made-up result, so no process runs. The details are read on the next
  // line without waiting, so the box must have been shown and closed by the time this returns.
  b.gotCommandFinished(out);
  EXPECT_EQ(details.indexOf("pw-1"), -1) << details.toStdString();
  EXPECT_NE(details.indexOf("tried --password ********"), -1) << details.toStdString();
}

}  // namespace
}  // namespace pellory
