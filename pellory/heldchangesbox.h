// The question the GUI asks before it quits while profile changes are held that no save
// has stored: send them now, keep them on this computer for the next sign-in of the
// same account on the same server, or discard them.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>

#include <functional>

namespace pellory {

// Opens the box over parent without blocking. `quit` runs once the changes were sent,
// kept or discarded; never when the user cancels. `failure` is why an earlier "Send
// now" did not store them.
QMessageBox* askAboutHeldChanges(QWidget* parent, std::function<void()> quit, const QString& failure = QString());

}  // namespace pellory
