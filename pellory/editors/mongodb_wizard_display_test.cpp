// Pictures of the MongoDB frame, its tunnel dialog and of every page of the
// first-creation wizard on a real display, saved for review under build/screenshots.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "pellory/editors/firstcreationwizard.h"
#include "pellory/editors/mongodbframe.h"
#include "pellory/editors/sourceeditor.h"
#include "pellory/testing/by_name.h"
#include "pellory/testing/gui_test.h"

namespace pellory {
namespace {

using testing::widget;

TEST(DisplayMongoDB, TheFrameItsTabsAndTheTunnelDialog) {
  MongoDBEngineFrame f(nullptr);
  f.setEngineProps({{"ALL_SETTINGS", R"({"Username":"backup","Password":"pw","AuthenticationDB":"admin",
      "UseReplica":true,"ReplicaName":"rs0","ReadPreference":"secondaryPreferred",
      "ReplicaMembers":["mongo-a.example:27017","mongo-b.example:27017"],"UseSSL":true,
      "ServerSSLPEMPath":"C:/certs/ca.pem","ClientSSLPEMPath":"C:/certs/client.pem","AllowInvalidHostname":true})"},
                    {"ALL_DATABASES", "1"},
                    {"EXCEPT-DATABASE-0", "local"}});
  f.resize(736, 609);
  pellory::testing::showAndSaveScreenshot(&f, "MongoDBEngineFrame-Authentication");
  widget<QTabWidget>(&f, "mongodbTabArea")->setCurrentIndex(1);
  pellory::testing::showAndSaveScreenshot(&f, "MongoDBEngineFrame-ReplicaSet");
  widget<QComboBox>(&f, "mongoConnType")->setCurrentIndex(1);
  widget<QLineEdit>(&f, "mongoSSHRemoteAddress")->setText("10.0.0.5");
  pellory::testing::showAndSaveScreenshot(&f, "MongoDBEngineFrame-SSHTunnel");
  widget<QTabWidget>(&f, "mongodbTabArea")->setCurrentIndex(2);
  pellory::testing::showAndSaveScreenshot(&f, "MongoDBEngineFrame-SSL");
  widget<QTabWidget>(&f, "mongodbTabArea")->setCurrentIndex(3);
  pellory::testing::showAndSaveScreenshot(&f, "MongoDBEngineFrame-Advanced");

  SSHTunnelDialog d(&f);
  SSHConnection ssh;
  ssh.SSHServer = "jump.example:22";
  ssh.SSHUsername = "tunnel";
  ssh.SSHAuthMode = SSHConnection::kAuthPrivateKey;
  ssh.SSHPrivateKey = "-----BEGIN OPENSSH PRIVATE KEY-----\n...\n-----END OPENSSH PRIVATE KEY-----";
  ssh.SSHCustomAuth_UseKnownHostsFile = true;
  ssh.SSHCustomAuth_KnownHostsFile = "C:/Users/me/.ssh/known_hosts";
  d.load(ssh);
  pellory::testing::showAndSaveScreenshot(&d, "SSHTunnelDialog");

  AddReplicaMemberDialog member(&f);
  widget<QLineEdit>(&member, "replicaMemberText")->setText("mongo-c.example:27017");
  pellory::testing::showAndSaveScreenshot(&member, "AddReplicaMemberDialog");
}

TEST(DisplayFirstCreationWizard, EveryPage) {
  SourceEditorFirstCreationWizard w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // A MongoDB item, where the editor offers the type.
  const int mongo =
      widget<QComboBox>(w.itemEditor(), "engineTypeSelect")->findData("engine1/mongodb", SourceEditorDialog::EngineTypeRole);
  if (mongo >= 0) widget<QComboBox>(w.itemEditor(), "engineTypeSelect")->setCurrentIndex(mongo);
  const char* names[] = {"General", "Items", "Commands", "Schedules", "Retention", "Finish"};
  for (int i = 0; i < 6; ++i) {
    if (i == 2) widget<QCheckBox>(&w, "chkExtraCommands")->click();  // the command editor shown
    pellory::testing::saveScreenshot(&w, QStringLiteral("SourceEditorFirstCreationWizard-%1").arg(names[i]));
    w.next();
  }
}

}  // namespace
}  // namespace pellory
