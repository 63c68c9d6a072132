/*
 * Asks what to do with profile changes that are still held when the program is about to quit, and
 * calls the caller's quit callback once they are dealt with. Keeping and discarding finish inside
 * the button handler. Sending starts a save and hands the decision to two queued connections on
 * the profile manager, which either quit or open the box again with the failure text. The two
 * functions thus call each other until nothing is held or the user picks another answer.
 */
#include "pellory/heldchangesbox.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

#include <memory>

#include "pellory/dialogs.h"
#include "pellory/core/profilemanager.h"
#include "pellory/widgets.h"

namespace pellory {

namespace {

QString trh(const char* text) { return QCoreApplication::translate("HeldChangesBox", text); }

// Waits for the save "Send now" started: quits once nothing is held any more, asks again
// when the changes could not be stored.
void quitWhenSent(QPointer<QWidget> parent, std::function<void()> quit) {
  ProfileManager* pm = ProfileManager::instance();
  // The handles are shared because the lambda below is copied into both connections before either
  // handle has its value. Whichever connection ends the wait can then cut both.
  auto done = std::make_shared<QMetaObject::Connection>();
  auto failed = std::make_shared<QMetaObject::Connection>();
  auto failure = std::make_shared<QString>();
  const auto ended = [pm, done, failed, failure, parent, quit] {
    // Returning here leaves both connections in place, so a later result can still end the wait.
    if (pm->saveState != ProfileManager::SaveIdle) return;
    QObject::disconnect(*done);
    QObject::disconnect(*failed);
    // What is still held decides, not which signal came. A save that completes while changes
    // remain held asks again, with an empty failure text unless an error came earlier.
    if (!pm->hasHeldChanges()) quit();
    else askAboutHeldChanges(parent.data(), quit, *failure);
  };
  // Queued: the save slot is free only once its result has been handed out.
  *done = QObject::connect(pm, &ProfileManager::savingComplete, pm, ended, Qt::QueuedConnection);
  *failed = QObject::connect(
      pm, &ProfileManager::savingError, pm,
      [failure, ended](const QString& text) {
        *failure = text;
        ended();
      },
      Qt::QueuedConnection);
  // Started only after both connections exist, so no result can come before there is a listener.
  pm->saveToldByCaller();
}

}  // namespace

QMessageBox* askAboutHeldChanges(QWidget* parent, std::function<void()> quit, const QString& failure) {
  auto* box = new QMessageBox(parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName(QStringLiteral("heldChangesBox"));
  box->setIcon(failure.isEmpty() ? QMessageBox::Question : QMessageBox::Warning);
  box->setWindowTitle(titleOrProductName(QString()));
  box->setText(trh("Some of your changes have not been saved to the server yet.") + QLatin1Char('\n') +
               QString(87, QLatin1Char(' ')));
  QString info = trh("Send them now, keep them on this computer to be sent the next time you sign in to this "
                     "account on this server, or discard them?");
  if (!failure.isEmpty()) {
    info = trh("They could not be sent.") + QLatin1Char(' ') + info;
    box->setDetailedText(failure);
  }
  box->setInformativeText(info);
  QPushButton* send = box->addButton(trh("Send now"), QMessageBox::AcceptRole);
  send->setObjectName(QStringLiteral("sendHeldChanges"));
  QPushButton* keep = box->addButton(trh("Keep"), QMessageBox::ActionRole);
  keep->setObjectName(QStringLiteral("keepHeldChanges"));
  QPushButton* discard = box->addButton(trh("Discard"), QMessageBox::DestructiveRole);
  discard->setObjectName(QStringLiteral("discardHeldChanges"));
  box->addButton(QMessageBox::Cancel);
  box->setDefaultButton(send);
  box->setWindowModality(Qt::ApplicationModal);
  // The parent may be destroyed while a save runs. The pointer then reads null, and a repeated
  // question opens without a parent.
  QPointer<QWidget> owner = parent;
  // Cancel matches none of the branches, so quit is not called. The same holds when keeping fails:
  // the error is shown and the program goes on running.
  QObject::connect(box, &QMessageBox::buttonClicked, box, [=](QAbstractButton* clicked) {
    ProfileManager* pm = ProfileManager::instance();
    if (clicked == send) {
      quitWhenSent(owner, quit);
    } else if (clicked == keep) {
      QString error;
      if (pm->keepHeldChanges(&error)) quit();
      else showErrorBox(trh("Couldn't keep your changes on this computer."), error, owner.data());
    } else if (clicked == discard) {
      pm->discardHeldChanges();
      quit();
    }
  });
  box->open();
  return box;
}

}  // namespace pellory
