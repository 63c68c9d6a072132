#include "pellory/mainwindow/logindialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "pellory/profilemanager.h"

namespace pellory {

QString normaliseServerAddress(const QString& address) {
  QString s = address.trimmed();
  if (s.isEmpty()) return s;
  if (!s.contains(QStringLiteral("://"))) s.prepend(QStringLiteral("https://"));
  if (!s.endsWith(QLatin1Char('/'))) s.append(QLatin1Char('/'));
  return s;
}

LoginDialog::LoginDialog(bool configuredFromCommandLine, bool backgroundMode)
    : QDialog(nullptr), configuredFromCommandLine(configuredFromCommandLine), backgroundMode(backgroundMode) {
  setObjectName(QStringLiteral("LoginDialog"));
  auto* layout = new QVBoxLayout(this);
  logo = new QLabel(this);
  logo->setObjectName(QStringLiteral("logo"));
  logo->setPixmap(windowIcon().pixmap(64, 64));
  logo->setAlignment(Qt::AlignCenter);
  layout->addWidget(logo);

  auto* form = new QFormLayout();
  username = new QLineEdit(this);
  username->setObjectName(QStringLiteral("username"));
  password = new QLineEdit(this);
  password->setObjectName(QStringLiteral("password"));
  password->setEchoMode(QLineEdit::Password);
  form->addRow(tr("Username"), username);
  form->addRow(tr("Password"), password);
  layout->addLayout(form);

  showAdvanced = new QCheckBox(tr("Advanced"), this);
  showAdvanced->setObjectName(QStringLiteral("showAdvanced"));
  layout->addWidget(showAdvanced);
  advanced = new QWidget(this);
  auto* advancedForm = new QFormLayout(advanced);
  advancedForm->setContentsMargins(0, 0, 0, 0);
  server = new QLineEdit(advanced);
  server->setObjectName(QStringLiteral("server"));
  advancedForm->addRow(tr("Server"), server);
  layout->addWidget(advanced);

  errorLabel = new QLabel(this);
  errorLabel->setObjectName(QStringLiteral("errorLabel"));
  errorLabel->setWordWrap(true);
  errorLabel->hide();
  layout->addWidget(errorLabel);

  registerLink = new QLabel(tr("Create an account"), this);
  registerLink->setObjectName(QStringLiteral("registerLink"));
  layout->addWidget(registerLink);

  loginButton = new QPushButton(this);
  loginButton->setObjectName(QStringLiteral("loginButton"));
  loginButton->setDefault(true);
  layout->addWidget(loginButton);
  setBusy(false);

  connect(showAdvanced, &QCheckBox::stateChanged, this, &LoginDialog::on_showAdvanced_stateChanged);
  connect(loginButton, &QPushButton::clicked, this, &LoginDialog::on_loginButton_clicked);
  resize(360, sizeHint().height());
}

void LoginDialog::setBusy(bool busy) {
  loginButton->setText(busy ? tr("&Signing in...") : tr("&Sign in"));
  loginButton->setEnabled(!busy);
}

void LoginDialog::checkLegacyServices() {}

void LoginDialog::on_showAdvanced_stateChanged() { advanced->setVisible(showAdvanced->isChecked()); }

void LoginDialog::on_loginButton_clicked() {
  server->setText(normaliseServerAddress(server->text()));
  ProfileManager* pm = ProfileManager::instance();
  pm->credentials.Username = username->text();
  pm->credentials.Password = password->text();
  pm->credentials.Server = server->text();
  errorLabel->hide();
  setBusy(true);
  pm->refresh();
}

void LoginDialog::netLoginSuccess() {
  succeeded = true;
  setBusy(false);
  accept();
}

void LoginDialog::netLoginFailure(QString text) {
  setBusy(false);
  errorLabel->setText(text);
  errorLabel->show();
}

}  // namespace pellory
