// A wizard page whose Next, Commit or Finish button the wizard enables itself: the
// toolkit asks the page whether it is complete every time it lays out its buttons, so
// the page answers from a flag rather than from its fields.
#pragma once

#include <QWizardPage>

namespace pellory::vaults {

// Gives a widget, action or layout of a form its object name.
template <typename T>
T* named(T* object, const char* name) {
  object->setObjectName(QLatin1String(name));
  return object;
}

class GatedPage : public QWizardPage {
  Q_OBJECT
 public:
  using QWizardPage::QWizardPage;
  bool isComplete() const override { return complete; }
  void setComplete(bool on) {
    if (on == complete) return;
    complete = on;
    emit completeChanged();
  }

 private:
  bool complete = true;
};

}  // namespace pellory::vaults
