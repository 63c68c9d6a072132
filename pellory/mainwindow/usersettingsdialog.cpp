#include "pellory/mainwindow/usersettingsdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellory {

UserSettingsDialog::UserSettingsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("UserSettingsDialog"));
  auto* layout = new QVBoxLayout(this);
  unlockAutomatically = new QCheckBox(tr("Unlock automatically"), this);
  allowFilenames = new QCheckBox(tr("Allow the server to view file names"), this);
  passwordRecovery = new QCheckBox(tr("Password recovery"), this);
  lockButton = new QPushButton(tr("Lock"), this);
  logoutButton = new QPushButton(tr("Log out"), this);
  for (QWidget* w : {static_cast<QWidget*>(unlockAutomatically), static_cast<QWidget*>(allowFilenames),
                     static_cast<QWidget*>(passwordRecovery), static_cast<QWidget*>(lockButton),
                     static_cast<QWidget*>(logoutButton)}) {
    layout->addWidget(w);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

}  // namespace pellory
