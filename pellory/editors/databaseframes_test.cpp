// The database and virtual-machine frames as the item editor meets them: their keys, the
// list actions, and what the backup steps make of the maps the frames return.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QToolButton>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "lib/registry/registry.h"
#include "pellory/editors/databaseframes.h"
#include "pellory/editors/databaseitems.h"
#include "pellory/editors/engineframes.h"
#include "pellory/editors/hypervframe.h"
#include "pellory/editors/vsswriterframe.h"
#include "pellory/editors/frametesting.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/modal.h"
#include "quarnc/tasks/backup/exchangeedb.h"
#include "quarnc/tasks/backup/hyperv.h"
#include "quarnc/tasks/backup/mssql.h"
#include "quarnc/tasks/backup/mysql.h"
#include "quarnc/tasks/backup/vsswriter.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace pellory {
namespace {

using testing::widget;

using pellory::testing::onModal;
using pellory::testing::onModalBox;
using pellory::testing::rowTexts;

// The backup steps take a std::map of std::string, while the frames speak EngineProps. toStdString
// encodes as UTF-8, so names outside ASCII survive the change.
std::map<std::string, std::string> stdMap(const EngineProps& p) {
  std::map<std::string, std::string> out;
  for (auto it = p.cbegin(); it != p.cend(); ++it) out[it.key().toStdString()] = it.value().toStdString();
  return out;
}

// Sets the state of each top-level row, not just of the wanted ones: a row whose key is not listed
// is deselected, and an empty list clears the selection. A key without a row is ignored.
void selectRowsWithKeys(QTreeWidget* tree, const QStringList& keys) {
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = tree->topLevelItem(i);
    row->setSelected(keys.contains(row->data(0, ItemKeyRole).toString()));
  }
}

TEST(DatabaseFrames, FactoryBuildsEachTypesFrame) {
  // The page is declared outside the loop so that it outlives the frames it is parent to.
  QWidget page;
  struct Case {
    const char* engine;
    const char* objectName;
  } cases[] = {{"engine1/mysql", "MySQLEngineFrame"},
               {"engine1/mssql", "MSSQLEngineFrame"},
               {"engine1/exchangeedb", "ExchangeEDBEngineFrame"},
               {"engine1/hyperv", "HyperVEngineFrame"},
               {"engine1/vsswriter", "VSSWriterEngineFrame"}};
  for (const Case& c : cases) {
    // Both the unique_ptr and the page could delete the frame. The pointer does so at the end of
    // each turn, which also takes the frame off the page, so the page finds nothing left to
    // delete.
    std::unique_ptr<ISourceEngine> frame(createEngineFrameFor(QLatin1String(c.engine), &page));
    ASSERT_TRUE(frame) << c.engine;
    EXPECT_EQ(frame->objectName(), QLatin1String(c.objectName));
    EXPECT_EQ(frame->parentWidget(), &page);
  }
  // The type is matched with case: "engine1/MySQL" gives a null pointer, not a fallback frame, so
  // a caller has to check the result.
  EXPECT_EQ(createEngineFrameFor(QStringLiteral("engine1/MySQL"), &page), nullptr);
}

TEST(DatabaseFrames, MySQLKeysAndDefaults) {
  // An empty user and password are still written as empty values, whereas the optional keys for
  // dump path, extra parameters and isolation are left out altogether.
  MySQLEngineFrame f(nullptr);
  // A new frame: the default port, no host, default isolation.
  EXPECT_EQ(stdMap(f.getEngineProps()), (std::map<std::string, std::string>{
                                            {"HOST", "localhost"}, {"PASSWORD", ""}, {"PORT", "3306"}, {"USERNAME", ""}}));
  EXPECT_EQ(widget<QLineEdit>(&f, "mysqlHost")->placeholderText(), "localhost");

  // A full round trip: each key the frame knows must come back with its value unchanged. Only
  // UNKNOWN is lost, because the frame builds its result from what it understands and does not
  // carry foreign keys along.
  const EngineProps stored{{"HOST", "db.example"},   {"PORT", "3307"},          {"USERNAME", "root"},
                           {"PASSWORD", "s3cret"},   {"MYSQLDUMP", "/opt/md"},  {"EXTRA_PARAMS", "--skip-lock"},
                           {"ISOLATION_MODE", "FL"}, {"ALL_DATABASES", "1"},    {"EXCEPT-DATABASE-0", "db2"},
                           {"UNKNOWN", "dropped"}};
  f.setEngineProps(stored);
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "mysqlItems")),
            (QStringList{"Include | All database items", "Exclude | Database 'db2'"}));
  EXPECT_EQ(widget<QComboBox>(&f, "mysqlIsolation")->currentIndex(), 2);
  EngineProps back = stored;
  back.remove("UNKNOWN");
  EXPECT_EQ(f.getEngineProps(), back);

  // Each isolation entry and what it stores; empty optional fields store nothing.
  const char* modes[] = {nullptr, "ST", "FL", "UNSAFE"};
  // The position in modes is the index in the combo box. Index 0 has a null entry, meaning that
  // the key must be absent rather than present with an empty value.
  for (int i = 0; i < 4; ++i) {
    widget<QComboBox>(&f, "mysqlIsolation")->setCurrentIndex(i);
    widget<QLineEdit>(&f, "mysqldumpPath")->clear();
    widget<QLineEdit>(&f, "extraParams")->clear();
    const EngineProps p = f.getEngineProps();
    EXPECT_EQ(p.contains("ISOLATION_MODE"), modes[i] != nullptr) << i;
    if (modes[i]) {
      EXPECT_EQ(p.value("ISOLATION_MODE"), QLatin1String(modes[i]));
    }
    EXPECT_FALSE(p.contains("MYSQLDUMP"));
    EXPECT_FALSE(p.contains("EXTRA_PARAMS"));
  }

  // Ports outside the spin box: the limit, and a text that is no number the minimum.
  f.setEngineProps({{"PORT", "70000"}});
  EXPECT_EQ(f.getEngineProps().value("PORT"), "65535");
  f.setEngineProps({{"PORT", "x"}});
  EXPECT_EQ(f.getEngineProps().value("PORT"), "1");
  // The box can be neither reached nor ticked, and the default map above has no key for it.
  EXPECT_FALSE(widget<QCheckBox>(&f, "mysqlSpoolToDisk")->isEnabled());
  EXPECT_FALSE(widget<QCheckBox>(&f, "mysqlSpoolToDisk")->isCheckable());
}

TEST(DatabaseFrames, MySQLUnknownIsolationWarnsAndLoadsOn) {
  MySQLEngineFrame f(nullptr);
  pellory::testing::CapturedBox box;
  // The capture is armed before the load because a modal box holds up its caller until it is
  // answered; armed afterwards, it would come too late.
  pellory::testing::captureNextBox(box);
  // These are references into the captured box, so they show the texts that arrive during the load
  // below.
  QString& message = box.message;
  QString& details = box.details;
  // USERNAME sorts after ISOLATION_MODE, so a load that stopped at the warning while walking the
  // keys would leave the user field empty.
  f.setEngineProps({{"ISOLATION_MODE", "SERIAL"}, {"USERNAME", "after"}});
  EXPECT_TRUE(message.startsWith("A warning occurred while loading this MySQL backup.")) << message.toStdString();
  EXPECT_EQ(details, "Unknown MySQL isolation mode: SERIAL");
  EXPECT_EQ(widget<QComboBox>(&f, "mysqlIsolation")->currentIndex(), 0);
  EXPECT_EQ(widget<QLineEdit>(&f, "mysqlUser")->text(), "after");
  // The unknown mode is not kept for the next save: the box has fallen back to index 0, which
  // writes no key.
  EXPECT_FALSE(f.getEngineProps().contains("ISOLATION_MODE"));
}

// Removing rows: the keys of the selected rows go, and every exception with them once no
// "all" entry is left; "Add all" keeps the exceptions and drops single entries.
TEST(DatabaseFrames, RemovingAndAddingAll) {
  // The before and after maps hold list entries only. The connection keys are added or taken away
  // in the loop, so each row shows just what the delete button does to the list.
  struct Case {
    const char* name;
    EngineProps before;
    QStringList selected;
    EngineProps after;
  };
  const EngineProps all{{"ALL_DATABASES", "1"}, {"EXCEPT-DATABASE-0", "db2"}, {"EXCEPT-DATABASE-1", "db3"}};
  const Case cases[] = {
      {"the all row", all, {"ALL_DATABASES"}, {}},
      {"one exception", all, {"EXCEPT-DATABASE-0"}, {{"ALL_DATABASES", "1"}, {"EXCEPT-DATABASE-1", "db3"}}},
      {"nothing selected", all, {}, all},
      {"stray exceptions without all", {{"DATABASE-0", "a"}, {"EXCEPT-DATABASE-0", "b"}}, {}, {{"DATABASE-0", "a"}}},
      {"one single entry", {{"DATABASE-0", "a"}, {"DATABASE-1", "b"}}, {"DATABASE-1"}, {{"DATABASE-0", "a"}}},
  };
  for (const Case& c : cases) {
    MySQLEngineFrame f(nullptr);
    EngineProps before = c.before;
    // The host gives the frame something besides list entries to hold while rows are removed.
    before.insert("HOST", "h");
    f.setEngineProps(before);
    // Rows exist only after the load, so the selection has to follow setEngineProps. In the stray
    // case nothing is selected, yet the exception is gone after the click.
    selectRowsWithKeys(widget<QTreeWidget>(&f, "mysqlItems"), c.selected);
    widget<QToolButton>(&f, "mysqlItemDel")->click();
    EngineProps got = f.getEngineProps();
    // The frame writes these four whatever the list holds, so they are taken out before the
    // comparison with the list entries.
    for (const char* k : {"HOST", "PORT", "USERNAME", "PASSWORD"}) got.remove(k);
    EXPECT_EQ(got, c.after) << c.name;
  }

  MySQLEngineFrame f(nullptr);
  // "DATABASE" without a number is an entry as well and has to go with "DATABASE-0".
  // "EXCEPT-DATABASE-0" contains the same word but does not begin with it, and stays.
  f.setEngineProps({{"DATABASE-0", "a"}, {"DATABASE", "odd"}, {"EXCEPT-DATABASE-0", "b"}});
  widget<QAction>(&f, "actionAdd_all_database_items")->trigger();
  EngineProps got = f.getEngineProps();
  EXPECT_EQ(got.value("ALL_DATABASES"), "1");
  EXPECT_EQ(got.value("EXCEPT-DATABASE-0"), "b");
  EXPECT_FALSE(got.contains("DATABASE-0"));
  EXPECT_FALSE(got.contains("DATABASE"));

  // Hyper-V: the same rule with "VM"; excluded files stay.
  HyperVEngineFrame h(nullptr);
  h.setEngineProps({{"ALL_VMS", "1"}, {"EXCEPT-VM-0", "b"}, {"EXCLUDE-FILE-1", "C:/x"}});
  selectRowsWithKeys(widget<QTreeWidget>(&h, "hypervTree"), {"ALL_VMS"});
  widget<QToolButton>(&h, "hypervDel")->click();
  // The whole map can be compared here, since the Hyper-V frame adds no connection keys of its
  // own.
  EXPECT_EQ(h.getEngineProps(), (EngineProps{{"EXCLUDE-FILE-1", "C:/x"}}));
}

TEST(DatabaseFrames, AddSingleItemByName) {
  MySQLEngineFrame f(nullptr);
  // The key is "DATABASE-" plus the typed name, so the second "sales" lands on the same key and
  // the list keeps one row for it. The empty name is accepted too and gives the key "DATABASE-"
  // with an empty value.
  for (const char* name : {"sales", "sales", ""}) {
    // The answer is prepared before the action is triggered, because the trigger does not return
    // while the dialog is open. The name is captured by value, as the handler runs later than this
    // line.
    onModal<QInputDialog>([name](QInputDialog* d) {
      EXPECT_EQ(d->labelText(), "Enter a single database table name:");
      d->setTextValue(QString::fromUtf8(name));
      d->accept();
    });
    widget<QAction>(&f, "actionAdd_single_item_by_name")->trigger();
  }
  EngineProps got = f.getEngineProps();
  EXPECT_EQ(got.value("DATABASE-sales"), "sales");
  EXPECT_TRUE(got.contains("DATABASE-"));
  EXPECT_EQ(got.value("DATABASE-"), "");
  // Rows follow the order of the keys, not of entry: "DATABASE-" sorts before "DATABASE-sales", so
  // the empty name comes first although it was typed last.
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "mysqlItems")),
            (QStringList{"Include | Database ''", "Include | Database 'sales'"}));

  // Cancel changes nothing.
  onModal<QInputDialog>([](QInputDialog* d) { d->reject(); });
  widget<QAction>(&f, "actionAdd_single_item_by_name")->trigger();
  EXPECT_EQ(f.getEngineProps(), got);

  // Refused while every database is chosen.
  widget<QAction>(&f, "actionAdd_all_database_items")->trigger();
  QString message;
  // The handler writes to a local by reference. That holds because the box opens and closes within
  // the trigger on the next line.
  onModalBox([&](QMessageBox* box) { message = box->text(); });
  widget<QAction>(&f, "actionAdd_single_item_by_name")->trigger();
  EXPECT_TRUE(message.startsWith("All databases are already selected for backup.\nTo select a single database, first "
                                 "remove the \"All database items\" entry."))
      << message.toStdString();
  // "Add all" had already dropped both single entries, and the refused action added none, so one
  // row is left.
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "mysqlItems")), QStringList{"Include | All database items"});
}

// The sign-in keys as the SQL Server frame writes them.
TEST(DatabaseFrames, MSSQLAuthenticationTable) {
  // The auth field is the index in the sign-in box, 0 for Windows and 1 for native. In the last
  // row a password is typed without a user: the frame then writes none of the three sign-in keys,
  // and the password is dropped.
  struct Case {
    const char* name;
    int auth;
    const char* user;
    const char* password;
    std::map<std::string, std::string> keys;  // besides INSTANCE
  };
  const Case cases[] = {
      {"native", 1, "sa", "pw", {{"AUTHMODE", "native"}, {"USERNAME", "sa"}, {"PASSWORD", "pw"}}},
      {"native, empty fields", 1, "", "", {{"AUTHMODE", "native"}, {"USERNAME", ""}, {"PASSWORD", ""}}},
      {"windows with a user", 0, "DOM\\u", "pw", {{"AUTHMODE", "windows"}, {"USERNAME", "DOM\\u"}, {"PASSWORD", "pw"}}},
      {"windows without", 0, "", "ignored", {}},
  };
  for (const Case& c : cases) {
    MSSQLEngineFrame f(nullptr);
    // The instance is typed, not picked, so the test does not depend on which instances the
    // computer lists.
    widget<QComboBox>(&f, "mssqlInstance")->setEditText("SQLEXPRESS");
    widget<QComboBox>(&f, "mssqlAuthType")->setCurrentIndex(c.auth);
    widget<QLineEdit>(&f, "mssqlUsername")->setText(c.user);
    widget<QLineEdit>(&f, "mssqlPassword")->setText(c.password);
    auto got = stdMap(f.getEngineProps());
    auto want = c.keys;
    want["INSTANCE"] = "SQLEXPRESS";
    EXPECT_EQ(got, want) << c.name;
    // The backup step reads the same sign-in.
    auto step = quarnc::tasks::backup::parseMssqlEngineProps(got);
    // With no sign-in keys the step falls back to "windows" and an empty user. The empty check has
    // to come first, since at() throws for a missing key.
    EXPECT_EQ(step.AuthMode, c.keys.empty() ? "windows" : c.keys.at("AUTHMODE")) << c.name;
    EXPECT_EQ(step.Username, c.keys.empty() ? "" : c.user) << c.name;
    // Loaded again, the frame shows what it wrote.
    MSSQLEngineFrame again(nullptr);
    // Saving, loading into a fresh frame and saving again must give the same map; otherwise merely
    // opening and closing an item would alter it.
    again.setEngineProps(f.getEngineProps());
    EXPECT_EQ(widget<QComboBox>(&again, "mssqlAuthType")->currentIndex(), c.keys.empty() ? 0 : c.auth) << c.name;
    EXPECT_EQ(stdMap(again.getEngineProps()), want) << c.name;
  }

  MSSQLEngineFrame f(nullptr);
  // A user without AUTHMODE is taken as native sign-in, and the next save writes the mode out:
  // {USERNAME: sa} comes back with AUTHMODE "native".
  f.setEngineProps({{"USERNAME", "sa"}});
  EXPECT_EQ(widget<QComboBox>(&f, "mssqlAuthType")->currentIndex(), 1);
  EXPECT_EQ(f.getEngineProps().value("AUTHMODE"), "native");
  // An unknown mode falls back to Windows. No AUTHMODE is written afterwards, which also shows
  // that the load cleared "sa" from the previous one: Windows sign-in with a user would have
  // stored the key.
  f.setEngineProps({{"AUTHMODE", "kerberos"}});
  EXPECT_EQ(widget<QComboBox>(&f, "mssqlAuthType")->currentIndex(), 0);
  EXPECT_FALSE(f.getEngineProps().contains("AUTHMODE"));
}

TEST(DatabaseFrames, MSSQLBackupTypesAgreeWithTheStep) {
  // The position is the index in the backup type box. Index 0 stands for the type that is stored
  // by having no key at all.
  const char* keys[] = {nullptr, "DIFFBASE", "DIFFERENTIAL", "LOGTRUNC", "LOGNOTRUNC"};
  // The step's modes: 1 copy-only full, 2 base full, 3 differential, 4 and 5 logs.
  const int stepModes[] = {1, 2, 3, 4, 5};
  for (int i = 0; i < 5; ++i) {
    MSSQLEngineFrame f(nullptr);
    // DIFFBASE is loaded with the odd value "x" to show that a save starts from the box: for index
    // 1 the value becomes "1", and for the other indexes the key has to vanish. The instance is
    // kept although the registry need not list it.
    f.setEngineProps({{"DIFFBASE", "x"}, {"INSTANCE", "NOTLISTED"}});
    widget<QComboBox>(&f, "mssqlBackupType")->setCurrentIndex(i);
    const EngineProps p = f.getEngineProps();
    EXPECT_EQ(p.value("INSTANCE"), "NOTLISTED");
    int modeKeys = 0;
    // Counts how many of the four mode keys are present, each contains() adding 0 or 1. A leftover
    // DIFFBASE beside a newly chosen type would make it 2.
    for (int k = 1; k < 5; ++k) modeKeys += p.contains(keys[k]);
    EXPECT_EQ(modeKeys, i == 0 ? 0 : 1) << i;
    if (keys[i]) {
      EXPECT_EQ(p.value(keys[i]), "1");
    }
    EXPECT_EQ(quarnc::tasks::backup::parseMssqlEngineProps(stdMap(p)).BackupMode.value, stepModes[i]) << i;
  }
  // Two mode keys: the later one in key order wins.
  MSSQLEngineFrame f(nullptr);
  f.setEngineProps({{"DIFFBASE", "1"}, {"LOGTRUNC", "1"}});
  EXPECT_EQ(widget<QComboBox>(&f, "mssqlBackupType")->currentIndex(), 3);
}

TEST(DatabaseFrames, MSSQLInstancesFromTheRegistry) {
  // The declaration order matters: locals are destroyed in reverse, so the environment variable is
  // restored before the directory with the registry file is removed.
  tests::support::TempDir dir{"mssqlreg"};
  const std::string file = dir / "registry.json";
  tests::support::ScopedEnv env("QUARN_REGISTRY_FILE", &file);
  {
    // A frame reads the instances while it is built, so this one, made before the key exists, has
    // an empty box. The inner block ends it before the registry is filled.
    MSSQLEngineFrame none(nullptr);
    EXPECT_EQ(widget<QComboBox>(&none, "mssqlInstance")->count(), 0);
  }
  auto key = lib::registry::Key::Create(lib::registry::Root::kLocalMachine,
                                        "SOFTWARE\\Microsoft\\Microsoft SQL Server\\Instance Names\\SQL",
                                        lib::registry::kWrite);
  ASSERT_TRUE(key);
  // The call returns an error that is empty on success, hence ASSERT_FALSE. The instance is the
  // name of the value; the data, such as "MSSQL15.SQLEXPRESS", does not appear in the box.
  ASSERT_FALSE(key->SetStringValue("MSSQLSERVER", "MSSQL15.MSSQLSERVER"));
  ASSERT_FALSE(key->SetStringValue("SQLEXPRESS", "MSSQL15.SQLEXPRESS"));
  MSSQLEngineFrame f(nullptr);
  QStringList listed;
  for (int i = 0; i < widget<QComboBox>(&f, "mssqlInstance")->count(); ++i)
    listed << widget<QComboBox>(&f, "mssqlInstance")->itemText(i);
  // Sorted because the order in which the registry hands out its values is not part of what is
  // tested.
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"MSSQLSERVER", "SQLEXPRESS"}));
  EXPECT_EQ(widget<QLineEdit>(&f, "lineEdit")->text(), "localhost");
  EXPECT_FALSE(widget<QLineEdit>(&f, "lineEdit")->isEnabled());
}

// Every frame's keys as its backup step reads them: the map a frame returns for a stored
// item, handed to the step's own reading.
TEST(DatabaseFrames, FrameKeysAreWhatTheStepsRead) {
  namespace backup = quarnc::tasks::backup;
  using Props = std::map<std::string, std::string>;
  // Takes the messages of the steps and drops them; what matters about them is checked through the
  // severity instead.
  const auto quiet = [](std::string_view, libquarn::Severity) {};
  const QString writer = QStringLiteral("{aaaaaaaa-0000-0000-0000-000000000001}");
  // One stored item with the checks on what its step makes of it. The map passes through the frame
  // first, so a key that the frame renames or loses shows up as a failure in the step's result.
  struct Row {
    const char* engine;
    EngineProps stored;
    std::function<void(const Props&)> step;
  };
  const Row rows[] = {
      {"engine1/mysql",
       {{"PORT", "3310"}, {"USERNAME", "u"}, {"PASSWORD", "p w"}, {"MYSQLDUMP", "/bin/sh"},
        {"EXTRA_PARAMS", "--compact  --skip-comments"}, {"ISOLATION_MODE", "UNSAFE"}, {"DATABASE-0", "db1"},
        {"DATABASE-1", "db3"}},
       [](const Props& p) {
         auto s = backup::parseMysqlEngineProps(p);
         ASSERT_TRUE(s) << s.error().Text();
         // No HOST is stored in this row; the value comes from the frame, which fills in its
         // default.
         EXPECT_EQ(s->Host, "localhost");
         EXPECT_EQ(s->PortNumber, 3310);
         EXPECT_EQ(s->Password, "p w");
         EXPECT_EQ(s->Include, (std::vector<std::string>{"db1", "db3"}));
         // The last three arguments come from two keys: UNSAFE gives "--lock-tables=false", and
         // the extra parameters are split at the double space without leaving an empty argument
         // between them.
         const std::vector<std::string> tail(s->FixedArgs.end() - 3, s->FixedArgs.end());
         EXPECT_EQ(tail, (std::vector<std::string>{"--lock-tables=false", "--compact", "--skip-comments"}));
       }},
      {"engine1/mssql",
       {{"INSTANCE", "SQLEXPRESS"}, {"USERNAME", "sa"}, {"PASSWORD", "pw"}, {"LOGTRUNC", "1"},
        {"ALL_DATABASES", "1"}, {"EXCEPT-DATABASE-0", "tempdb"}},
       [](const Props& p) {
         auto s = backup::parseMssqlEngineProps(p);
         EXPECT_EQ(s.Instance, "SQLEXPRESS");
         // No AUTHMODE is stored, only a user, so "native" is the frame's own conclusion reaching
         // the step.
         EXPECT_EQ(s.AuthMode, "native");
         EXPECT_EQ(s.BackupMode.value, 4);
         EXPECT_TRUE(s.AllDatabases);
         EXPECT_EQ(s.Exclude, std::vector<std::string>{"tempdb"});
       }},
      {"engine1/exchangeedb",
       {{"DATABASE-0", "g1"}, {"DisplayNameg1", "DB1"}, {"MODE", "DIFFERENTIAL"}},
       [quiet](const Props& p) {
         // Two databases are offered and only g1 is stored, so a single component shows that the
         // choice is by identifier and does not take in the rest.
         const quarnc::tasks::edbbrowse::EdbList found{{"DB1", "g1", "SRV1", false}, {"DB2", "g2", "SRV1", false}};
         libquarn::Severity sev = libquarn::Severity::Info;
         auto sel = backup::exchangeEDBSelection(found, p, quiet, sev);
         ASSERT_TRUE(sel) << sel.error().Text();
         ASSERT_EQ(sel->target.WriterComponents.size(), 1u);
         EXPECT_EQ(sel->target.WriterComponents.begin()->second.size(), 1u);
         EXPECT_EQ(sel->target.IncrementalMode, 3);
         // The severity goes in as Info and must come out unchanged, which it would not if the
         // step had warned about an entry.
         EXPECT_EQ(sev, libquarn::Severity::Info);
       }},
      {"engine1/hyperv",
       {{"ALL_VMS", "1"}, {"EXCEPT-VM-0", "b"}, {"DisplayNameb", "Db"}, {"EXCLUDE-FILE-1", "C:/swap.vhdx"}},
       [quiet](const Props& p) {
         // All machines less the exception: of a and b only a remains, which gives the one
         // component expected below.
         const std::vector<quarnc::tasks::hvbrowse::HVMachineInfo> found{{"a", "Web"}, {"b", "Db"}};
         libquarn::Severity sev = libquarn::Severity::Info;
         auto sel = backup::hypervSelection(found, p, quiet, sev);
         ASSERT_TRUE(sel) << sel.error().Text();
         EXPECT_EQ(sel->extraExclusions, std::vector<std::string>{"C:/swap.vhdx"});
         EXPECT_EQ(sel->target.WriterComponents.begin()->second.size(), 1u);
       }},
      {"engine1/vsswriter",
       {{"INCLUDE-2", "[\"" + writer.toUpper() + "\"]"},
        {"INCLUDE-3", "[\"" + writer + "\",\"\\\\beta\",\"db1\",\"VSS_CT_DATABASE\"]"},
        {"DisplayName" + writer, "Alpha"},
        {"MODE", "INCREMENTAL"}},
       [quiet](const Props& p) {
         // Gives the same two components whichever writer is asked for, so the step can run
         // without real writers. The path "\\beta" here equals the one in INCLUDE-3 once its JSON
         // escapes are read.
         auto lister = [](const quarnc::shadowkit::GUID&) {
           quarnc::tasks::vssbrowse::SingleWriterComponents c;
           c.Components = {{"\\beta", "db1", "VSS_CT_DATABASE", true}, {"", "logs", "VSS_CT_FILEGROUP", true}};
           return c;
         };
         auto target = backup::vssWriterSelection(p, lister, quiet);
         ASSERT_TRUE(target) << target.error().Text();
         // INCLUDE-2 names the writer in upper case and INCLUDE-3 in lower case. Both have to end
         // up under one writer, so identifiers are compared by value and not by their text.
         ASSERT_EQ(target->WriterComponents.size(), 1u);
         EXPECT_EQ(target->IncrementalMode, 2);
       }},
  };
  for (const Row& r : rows) {
    // The checks run inside lambdas that do not know their row, so the trace puts the engine type
    // into each failure message. An ASSERT there leaves only its lambda, and the remaining rows
    // still run.
    SCOPED_TRACE(r.engine);
    std::unique_ptr<ISourceEngine> frame(createEngineFrameFor(QLatin1String(r.engine), nullptr));
    ASSERT_TRUE(frame);
    frame->setEngineProps(r.stored);
    r.step(stdMap(frame->getEngineProps()));
  }
}

TEST(DatabaseFrames, ExchangeModesNamesAndTheStep) {
  ExchangeEDBEngineFrame f(nullptr);
  f.setEngineProps({{"ALL_DATABASES", "1"}, {"EXCEPT-DATABASE-0", "g2"}, {"DisplayNameg2", "Archive"}});
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "exchangeEdbItems")),
            (QStringList{"Include | All database items", "Exclude | Database 'Archive'"}));
  // No mode stored: "FULL", without a warning; names are not written back.
  EXPECT_EQ(f.getEngineProps(), (EngineProps{{"ALL_DATABASES", "1"}, {"EXCEPT-DATABASE-0", "g2"}, {"MODE", "FULL"}}));
  // The frame is fed its own result. The display name was not part of it, so the row that read
  // 'Archive' now shows the bare identifier g2.
  f.setEngineProps(f.getEngineProps());
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "exchangeEdbItems")).last(), "Exclude | Database 'g2'");

  // The order is that of the box. Each turn loads a map with only MODE, so the index has to come
  // from that load and not from the previous one.
  const char* modes[] = {"FULL", "COPY", "INCREMENTAL", "DIFFERENTIAL"};
  for (int i = 0; i < 4; ++i) {
    f.setEngineProps({{"MODE", modes[i]}});
    EXPECT_EQ(widget<QComboBox>(&f, "exchangeEdbMode")->currentIndex(), i);
    EXPECT_EQ(f.getEngineProps().value("MODE"), QLatin1String(modes[i]));
  }

  pellory::testing::CapturedBox box;
  pellory::testing::captureNextBox(box);
  QString& message = box.message;
  QString& details = box.details;
  // The warning concerns the mode alone: DATABASE-0 is still loaded, and the next save writes
  // "FULL" in place of "LOG".
  f.setEngineProps({{"MODE", "LOG"}, {"DATABASE-0", "g1"}});
  EXPECT_TRUE(message.startsWith("A warning occurred while loading this Exchange backup.")) << message.toStdString();
  EXPECT_EQ(details, "Unrecognized Exchange backup type 'LOG', assuming 'FULL'");
  EXPECT_EQ(f.getEngineProps(), (EngineProps{{"DATABASE-0", "g1"}, {"MODE", "FULL"}}));

  // The step takes the database and the mode.
  namespace backup = quarnc::tasks::backup;
  const quarnc::tasks::edbbrowse::EdbList found{{"DB1", "g1", "SRV1", false}, {"DB2", "g2", "SRV1", false}};
  libquarn::Severity sev = libquarn::Severity::Info;
  auto sel = backup::exchangeEDBSelection(found, stdMap(f.getEngineProps()), [](std::string_view, libquarn::Severity) {},
                                          sev);
  ASSERT_TRUE(sel) << sel.error().Text();
  // The size is asserted before begin() is followed, since dereferencing it on an empty map is
  // undefined.
  ASSERT_EQ(sel->target.WriterComponents.size(), 1u);
  const auto& comps = sel->target.WriterComponents.begin()->second;
  ASSERT_EQ(comps.size(), 1u);
  // The component carries the identifier g1, not the readable name DB1.
  EXPECT_EQ(comps[0].Name, "g1");
}

TEST(DatabaseFrames, HyperVRowsNamesAndTheStep) {
  HyperVEngineFrame f(nullptr);
  // "EXCLUDE-FILES" has no number after a dash but still counts as an excluded file, because only
  // the beginning of the key decides. VM-1 has no display name on purpose, so its row shows the
  // identifier.
  const EngineProps browsed{{"VM-0", "0e2f-web"},
                            {"VM-1", "1a3b-db"},
                            {"DisplayName0e2f-web", "Web01"},
                            {"EXCLUDE-FILE-1700000000000", "C:/vm/disk.vhdx"},
                            {"EXCLUDE-FILES", "D:/odd.vhdx"}};
  f.setEngineProps(browsed);
  // Rows come in key order: the EXCLUDE keys sort before VM, and "EXCLUDE-FILE-" before
  // "EXCLUDE-FILES" because a dash sorts before a letter. The paths are shown with backslashes.
  EXPECT_EQ(rowTexts(widget<QTreeWidget>(&f, "hypervTree")),
            (QStringList{"Exclude | C:\\vm\\disk.vhdx", "Exclude | D:\\odd.vhdx", "Include | VM 'Web01'",
                         "Include | VM '1a3b-db'"}));
  EXPECT_EQ(widget<QTreeWidget>(&f, "hypervTree")->topLevelItem(0)->toolTip(1), "C:\\vm\\disk.vhdx");
  EngineProps back = browsed;
  // Only the display name is lost. The paths return with the forward slashes they were stored
  // with, so the backslashes belong to the display alone.
  back.remove("DisplayName0e2f-web");
  EXPECT_EQ(f.getEngineProps(), back);

  namespace backup = quarnc::tasks::backup;
  // Three machines are found and two are stored, so "ffff" must stay out and two components
  // remain.
  const std::vector<quarnc::tasks::hvbrowse::HVMachineInfo> found{{"0e2f-web", "Web01"}, {"1a3b-db", "Db"}, {"ffff", "X"}};
  libquarn::Severity sev = libquarn::Severity::Info;
  auto sel = backup::hypervSelection(found, stdMap(f.getEngineProps()), [](std::string_view, libquarn::Severity) {}, sev);
  ASSERT_TRUE(sel) << sel.error().Text();
  EXPECT_EQ(sel->extraExclusions, (std::vector<std::string>{"C:/vm/disk.vhdx", "D:/odd.vhdx"}));
  ASSERT_EQ(sel->target.WriterComponents.size(), 1u);
  EXPECT_EQ(sel->target.WriterComponents.begin()->second.size(), 2u);
  // Both stored machines are among those found, so the step has nothing to warn about and the
  // severity stays as it was passed in.
  EXPECT_EQ(sev, libquarn::Severity::Info);
}

}  // namespace
}  // namespace pellory
