// The progress bar of the job window; its own class so that the window's style sheet can
// address it.
#pragma once

#include <QProgressBar>

namespace pellory {

class SmoothProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  using QProgressBar::QProgressBar;
};

}  // namespace pellory
