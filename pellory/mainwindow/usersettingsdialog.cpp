/*
 * Shows the account settings in a dialog and, after OK, sends on only what the user changed.
 * open() builds the window, calls fill() and shows it without blocking; when it finishes, apply()
 * runs if it was accepted, and the dialog is then deleted. fill() also stores the values it
 * displayed, and apply() compares the widgets with them, so fill() has to run first. Automatic
 * unlocking and file name viewing are changed through calls that answer later, after the dialog
 * may be gone, while the other settings go through ProfileManager.
 */
#include "pellory/mainwindow/usersettingsdialog.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QTimeZone>
#include <QVBoxLayout>

#include "pellory/core/commandworker.h"
#include "pellory/dialogs.h"
#include "pellory/mainwindow/changepassworddialog.h"
#include "pellory/mainwindow/shellaccess.h"
#include "pellory/core/profilemanager.h"
#include "pellory/widgets.h"

namespace pellory {
namespace {
// The texts are looked up in the context of the class name as the catalogues know it.
QString trc(const char* text) { return QCoreApplication::translate("UserSettingsDialog", text); }

}  // namespace

QString delegateRefusalReason(const QString& output) {
  // The delegate holds back an account that guessed wrong too often; its answer is a
  // status code, said here as the sign-in says it.
  if (output.contains(QLatin1String("HTTP 429"))) {
    // Looked up under LoginDialog and not through trc(), so the translation is the one filed under
    // the sign-in's context.
    return QCoreApplication::translate("LoginDialog",
                                       "Too many wrong passwords were tried from your account on this computer. "
                                       "Please try again in a few minutes.");
  }
  return failureReason(output);
}

namespace {
}  // namespace
}  // namespace pellory

namespace pellory {

// Position links this list to settingsLanguageNames(): the combo box index chosen from the names
// is used to read the code here. A language must be added to both lists at the same place, and the
// first entry is what fill() selects for an unknown code.
QStringList settingsLanguageCodes() {
  return {QStringLiteral("en_US"), QStringLiteral("de_DE"), QStringLiteral("es_ES"), QStringLiteral("fr_FR"),
          QStringLiteral("hr_HR"), QStringLiteral("it_IT"), QStringLiteral("nl_NL"), QStringLiteral("pt_BR"),
          QStringLiteral("pt_PT"), QStringLiteral("ru_RU"), QStringLiteral("he_IL")};
}

// Each language is written in its own words, so the names are not passed to the translator.
QStringList settingsLanguageNames() {
  return {QStringLiteral("English"),
          QStringLiteral("Deutsch"),
          QStringLiteral("Español"),
          QStringLiteral("Français"),
          QStringLiteral("Hrvatski"),
          QStringLiteral("Italiano"),
          QStringLiteral("Nederlands"),
          QStringLiteral("Português (Brasil)"),
          QStringLiteral("Português (Europa)"),
          QStringLiteral("Русский"),
          QStringLiteral("עברית") + QChar(0x202C)};
}

QStringList splitEmailAddresses(const QString& text) {
  // Splitting an empty string would give a list holding one empty address, which would look like
  // an edit to an account that has none.
  if (text.isEmpty()) return {};
  // Empty parts stay and blanks are not trimmed: "a,,b" gives "a", "" and "b", and "a, b" gives
  // "a" and " b". The two addresses that fill() joins as "a,b" come back as the same two.
  return text.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

// Creates the widgets and their fixed texts only; account data comes with fill(), which also
// replaces the "##" in two check boxes. The object names are more than labels, since the button
// slots are connected through them at the end.
UserSettingsDialog::UserSettingsDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("UserSettingsDialog"));
  resize(352, 434);
  setWindowTitle(trc("Account"));
  auto* v = new QVBoxLayout(this);
  ui.tabWidget = new QTabWidget(this);
  ui.tabWidget->setObjectName(QStringLiteral("tabWidget"));
  // Created without a parent; addTab() hands it to the tab widget, which makes it and its fields
  // part of the dialog's object tree.
  ui.accountTab = new QWidget;
  ui.accountTab->setObjectName(QStringLiteral("accountTab"));
  ui.tabWidget->addTab(ui.accountTab, trc("Account"));
  v->addWidget(ui.tabWidget);
  ui.buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  ui.buttonBox->setObjectName(QStringLiteral("buttonBox"));
  v->addWidget(ui.buttonBox);
  connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

  QWidget* tab = ui.accountTab;
  auto* g = new QGridLayout(tab);
  // The helpers share one grid of three columns: captions start in column 0, fields and check
  // boxes in column 1, and buttons sit in column 2.
  auto label = [&](const char* name, const QString& text, int row, int col, int span = 1) {
    auto* l = new QLabel(text, tab);
    l->setObjectName(QLatin1String(name));
    g->addWidget(l, row, col, 1, span);
    return l;
  };
  // The number after the row is a span and not a column: 1 leaves column 2 free for a button, 2
  // fills the row to its end.
  auto edit = [&](const char* name, int row, int span, bool enabled) {
    auto* e = new QLineEdit(tab);
    e->setObjectName(QLatin1String(name));
    e->setEnabled(enabled);
    g->addWidget(e, row, 1, 1, span);
    return e;
  };
  auto button = [&](const char* name, const QString& text, int row) {
    auto* b = new QPushButton(text, tab);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default, so without this Enter in a field could press
    // Lock or Disconnect instead of OK.
    b->setAutoDefault(false);
    g->addWidget(b, row, 2);
    return b;
  };
  auto check = [&](const char* name, const QString& text, int row) {
    auto* c = new QCheckBox(text, tab);
    c->setObjectName(QLatin1String(name));
    g->addWidget(c, row, 1, 1, 2);
    return c;
  };
  label("label_5", trc("Connection"), 0, 0, 3)->setStyleSheet(QStringLiteral("font-weight: bold;"));
  label("label_3", trc("Username:"), 1, 0);
  ui.usernameLabel = edit("usernameLabel", 1, 1, false);
  ui.logOutButton = button("logOutButton", trc("Lock..."), 1);
  ui.logOutButton->setIcon(QIcon(QStringLiteral(":/rsrc/svg/lock.svg")));
  label("label_4", trc("Password:"), 2, 0);
  ui.lineEdit = edit("lineEdit", 2, 1, false);
  ui.lineEdit->setEchoMode(QLineEdit::Password);
  // A fixed row of asterisks in a disabled field; neither the password nor its length is read for
  // it.
  ui.lineEdit->setText(QStringLiteral("**********"));
  ui.changePassword = button("changePassword", trc("Change..."), 2);
  label("label_6", trc("Server:"), 5, 0);
  ui.serverLabel = edit("serverLabel", 5, 1, false);
  ui.disconnectButton = button("disconnectButton", trc("Disconnect"), 5);
  // The password is handed only to the local account that ticks it (and to the
  // computer's administrators): the box says whom it unlocks for.
  const passwd* me = ::getpwuid(::geteuid());
  // getpwuid() returns null when the effective user has no entry, and the label is then built with
  // an empty name.
  ui.shouldSavePassCheckbox = check(
      "shouldSavePassCheckbox",
      trc("Unlock automatically at startup for %1 on this computer").arg(QString::fromLocal8Bit(me ? me->pw_name : "")),
      6);
  ui.recoveryCodeToggle = check("recoveryCodeToggle", trc("Allow ## to reset my password"), 7);
  label("label_8", QString(), 8, 0);
  ui.allowBrowseFilenames = check("allowBrowseFilenames", trc("Allow ## to browse file names"), 8);
  auto* line = new QFrame(tab);
  line->setObjectName(QStringLiteral("line"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  g->addWidget(line, 9, 0, 1, 3);
  label("label_7", trc("Preferences"), 10, 0, 3)->setStyleSheet(QStringLiteral("font-weight: bold;"));
  label("label_9", trc("Account Name:"), 11, 0);
  ui.accountName = edit("accountName", 11, 2, true);
  label("label", trc("Language:"), 12, 0);
  ui.languageBox = new QComboBox(tab);
  ui.languageBox->setObjectName(QStringLiteral("languageBox"));
  g->addWidget(ui.languageBox, 12, 1, 1, 2);
  label("label_2", trc("Timezone:"), 13, 0);
  ui.timezoneLabel = edit("timezoneLabel", 13, 2, false);
  ui.emailLabel = label("emailLabel", trc("Email address:"), 14, 0);
  ui.emailAddresses = edit("emailAddresses", 14, 2, true);
  // Names, addresses and zone names read left to right whatever the language.
  for (QLineEdit* e : {ui.usernameLabel, ui.serverLabel, ui.timezoneLabel, ui.emailAddresses}) {
    e->setLayoutDirection(Qt::LeftToRight);
  }
  ui.emailBackupReports = check("emailBackupReports", trc("Receive backup reports"), 15);
  g->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 16, 0, 1, 3);

  QWidget* order[] = {ui.tabWidget,       ui.usernameLabel,          ui.logOutButton,       ui.lineEdit,
                      ui.changePassword,  ui.serverLabel,            ui.disconnectButton,   ui.shouldSavePassCheckbox,
                      ui.recoveryCodeToggle, ui.languageBox,         ui.timezoneLabel,      ui.emailAddresses,
                      ui.emailBackupReports};
  // setTabOrder() links one pair at a time, so the chain is built from each widget to its
  // successor, in array order.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  // These members are second names for widgets the form already holds; they carry no state of
  // their own.
  unlockAutomatically = ui.shouldSavePassCheckbox;
  allowFilenames = ui.allowBrowseFilenames;
  passwordRecovery = ui.recoveryCodeToggle;
  lockButton = ui.logOutButton;
  logoutButton = ui.disconnectButton;
  // Connects slots named on_<object name>_<signal> to the children found by that name. It must
  // come after the widgets exist and are named, and renaming logOutButton, disconnectButton or
  // changePassword without its slot would leave the button dead.
  QMetaObject::connectSlotsByName(this);
}

UserSettingsDialog::~UserSettingsDialog() = default;

// Returns while the window is still open. The dialog deletes itself after it finishes, so a caller
// must not keep the pointer beyond that or delete it as well.
UserSettingsDialog* UserSettingsDialog::open(QWidget* parent) {
  auto* d = new UserSettingsDialog(parent);
  prepareDialog(d);
  d->fill();
  // finished() comes for OK, Cancel and Escape alike, so the dialog is released on each of these
  // paths. apply() runs before deleteLater() because it still reads the widgets.
  connect(d, &QDialog::finished, d, [d](int result) {
    if (result == QDialog::Accepted) d->apply();
    d->deleteLater();
  });
  // Modality has to be set before show(); Qt does not apply it to a window that is already
  // visible.
  d->setWindowModality(Qt::ApplicationModal);
  d->show();
  return d;
}

void UserSettingsDialog::fill() {
  ProfileManager* pm = ProfileManager::instance();
  const UserProfileConfig& p = pm->profile();
  const UserPolicy& policy = p.Policy;
  // Whom the user lets in: the company of the branding, else the product itself.
  const Branding branding = shell()->branding();
  // An unbranded install names no company ("-" in the branding): the product's name
  // stands in, not a blank or a dash.
  const bool noCompany = branding.CompanyName.isEmpty() || branding.CompanyName == QLatin1String("-");
  const QString company = noCompany ? branding.ProductName : branding.CompanyName;

  languageCodes = settingsLanguageCodes();
  languageNames = settingsLanguageNames();
  // Emptied first, so that filling again does not list the languages twice.
  ui.languageBox->clear();
  ui.languageBox->insertItems(0, languageNames);

  ui.timezoneLabel->setText(QString::fromUtf8(QTimeZone::systemTimeZoneId()));
  ui.serverLabel->setText(pm->credentials.Server);
  ui.changePassword->setVisible(!policy.PreventChangeAccountPassword);

  const bool recovery = !p.PasswordRecovery.isEmpty();
  ui.recoveryCodeToggle->setText(trc("Allow %1 to reset my password").arg(company));
  ui.recoveryCodeToggle->setChecked(recovery);
  // The box is locked in the state it has now: mode 3 locks it while ticked, mode 4 while
  // unticked, and other values leave it free. Mode 3 with recovery off therefore still lets the
  // user tick it. This is decided once from the stored state and not again as the user clicks.
  ui.recoveryCodeToggle->setEnabled(!((recovery && policy.ModeAdminResetPassword == 3) ||
                                      (!recovery && policy.ModeAdminResetPassword == 4)));

  const bool names = shell()->allowFileNames();
  ui.allowBrowseFilenames->setText(trc("Allow %1 to view file names").arg(company));
  ui.allowBrowseFilenames->setChecked(names);
  // Same rule as for recovery, but the present state comes from the shell and not from the
  // profile.
  ui.allowBrowseFilenames->setEnabled(!((names && policy.ModeAdminViewFilenames == 3) ||
                                        (!names && policy.ModeAdminViewFilenames == 4)));

  // Hidden fields are still filled below, because apply() reads them whether they are visible or
  // not; left empty, they would look like an edit that clears the addresses.
  if (policy.PreventChangeEmailSettings) {
    ui.emailLabel->hide();
    ui.emailAddresses->hide();
    ui.emailBackupReports->hide();
  }
  ui.emailBackupReports->setChecked(p.SendEmailReports);
  // Joined by a bare comma, since splitEmailAddresses() would keep a blank after it as part of the
  // next address.
  ui.emailAddresses->setText(p.Emails.join(QLatin1Char(',')));
  ui.shouldSavePassCheckbox->setChecked(pm->credentials.AutoLogin);
  // Kept beside the check box as the state to compare with on OK, so an untouched box sends no
  // request.
  shownAutoLogin = pm->credentials.AutoLogin;
  // The starting point for apply(): it holds the settings as they were when the window was filled,
  // even if the profile changes while the window is open.
  shown = pm->accountSettings();
  // indexOf() gives -1 for a code that is not listed, and the box then shows entry 0; "de_DE"
  // gives 1 and shows "Deutsch".
  const int lang = languageCodes.indexOf(p.LanguageCode);
  ui.languageBox->setCurrentIndex(lang < 0 ? 0 : lang);
  ui.usernameLabel->setText(p.Username);
  ui.accountName->setText(p.AccountName);
  ui.accountName->setEnabled(!policy.PreventChangeAccountName);
  // A text longer than its field is shown from its start ("https://..."), not scrolled
  // to its end as setting it leaves it.
  for (QLineEdit* e : {ui.serverLabel, ui.timezoneLabel, ui.emailAddresses, ui.usernameLabel, ui.accountName}) e->home(false);
}

// value() answers an index outside the list with an empty string, which covers a box with no
// selection (-1) and a dialog not yet filled.
QString UserSettingsDialog::selectedLanguageCode() const { return languageCodes.value(ui.languageBox->currentIndex()); }

QStringList UserSettingsDialog::typedEmailAddresses() const { return splitEmailAddresses(ui.emailAddresses->text()); }

// Handles three separate groups of settings, and a failure in one does not hold back the others.
// The answers for the first two arrive later, so their handlers must not use the dialog or its
// widgets.
void UserSettingsDialog::apply() {
  ProfileManager* pm = ProfileManager::instance();
  // The dialog is gone by the time the delegate answers; its failures are shown over
  // the window it was opened from.
  QPointer<QWidget> owner = parentWidget();

  if (ui.shouldSavePassCheckbox->isChecked() != shownAutoLogin) {
    // Captures the guarded owner and not the dialog. A QPointer turns null when its window is
    // destroyed, so a late answer never reaches a dead window.
    shell()->setUnlockAutomatically(ui.shouldSavePassCheckbox->isChecked(), [owner](bool ok, const QString& output) {
      if (!ok) {
        showFailureBox(trc("Couldn't change whether the application unlocks automatically."), output, owner.data(),
                       delegateRefusalReason(output));
      }
    });
  }

  const bool names = ui.allowBrowseFilenames->isChecked();
  // Compared with the shell's present value and not with a stored one, so nothing is sent if the
  // setting already is what the box says.
  if (names != shell()->allowFileNames()) {
    // Set before the command starts, so the flag is already up if the relay ends while the command
    // is still running. Success leaves it set; a failed command takes it back below.
    shell()->setRestartOnRelayExit(true);
    // Has no parent, so closing the dialog does not end the command; the worker frees itself in
    // its own completion handler.
    auto* worker = new CommandWorker;
    connect(worker, &CommandWorker::gotCommandCompleted, worker, [worker, owner](const CommandOutput& out) {
      worker->deleteLater();
      if (out.exitCode == 0) return;
      // The relay was not restarted: its end would now be a real lost connection.
      shell()->setRestartOnRelayExit(false);
      // Both streams are joined, so delegateRefusalReason() finds its status code whichever of
      // them carried it.
      const QString output = QString::fromUtf8(out.stderrBytes + out.stdoutBytes);
      showFailureBox(trc("Couldn't change whether file names may be viewed."), output, owner.data(),
                     delegateRefusalReason(output));
    });
    // Started after the connection is made, so that the completion cannot be missed.
    worker->runCommand(makeDelegateSetterCommand(QStringLiteral("delegate-set-viewfilenames"),
                                                 names ? QStringLiteral("allow") : QStringLiteral("prevent")));
  }

  // What the user changed is what differs from what the window showed when it opened;
  // a value another computer set since then is not the user's to undo.
  ProfileManager::AccountSettings edited = shown;
  // The copy starts equal to what was shown, so a setting this window does not edit shows no
  // difference.
  edited.LanguageCode = selectedLanguageCode();
  edited.Emails = typedEmailAddresses();
  edited.SendEmailReports = ui.emailBackupReports->isChecked();
  edited.AccountName = ui.accountName->text();
  // Only a real switch touches the value: on to off clears it, off to on stores the enabling
  // constant. A box left ticked keeps the existing value, which is not replaced by the constant.
  if (!shown.PasswordRecovery.isEmpty() && !ui.recoveryCodeToggle->isChecked()) edited.PasswordRecovery.clear();
  else if (shown.PasswordRecovery.isEmpty() && ui.recoveryCodeToggle->isChecked()) {
    edited.PasswordRecovery = QString::fromLatin1(kEnablePasswordRecovery);
  }
  // Both states are handed over, since the difference between them is the edit: "de_DE" in shown
  // and "fr_FR" in edited with the rest equal means a change of language alone.
  pm->editAccountSettings(shown, edited);
  // A change held from before (a refused save) is on screen too: OK sends it.
  if (pm->hasHeldChanges()) pm->save();
}

// Blocks until answered. Only Yes counts as consent; Cancel, Escape and closing the box all return
// false.
bool UserSettingsDialog::confirm(const QString& text) {
  QMessageBox box(QMessageBox::Information, shell()->branding().ProductName, text,
                  QMessageBox::Yes | QMessageBox::Cancel, this);
  return box.exec() == QMessageBox::Yes;
}

void UserSettingsDialog::on_logOutButton_clicked() {
  // The sentences are translated one by one and joined here, so each must remain a catalogue entry
  // of its own; the closing question is shared with the disconnect text.
  if (confirm(trc("This action will lock the app, so that your password is required to open it.") +
              QLatin1Char(' ') + trc("Scheduled backups will still run in the background.") +
              QStringLiteral("\n\n") + trc("Do you want to continue?"))) {
    shell()->applicationLock();
  }
}

void UserSettingsDialog::on_disconnectButton_clicked() {
  // Unlike locking, this stops the scheduled backups, and the second sentence is where the user
  // learns it.
  if (confirm(trc("This action will disconnect you from the server.") + QLatin1Char(' ') +
              trc("Scheduled backups will no longer run in the background.") + QStringLiteral("\n\n") +
              trc("Do you want to continue?"))) {
    shell()->logout();
  }
}

void UserSettingsDialog::on_changePassword_clicked() { UserChangePasswordDialog::open(this); }

}  // namespace pellory
