// The frame of "engine1/hyperv" items: which virtual machines of this Hyper-V host are
// backed up ("ALL_VMS", "VM-…", "EXCEPT-VM-…", machine IDs) and which files are left out
// ("EXCLUDE-FILE-…"). Machines are picked by ID in the Hyper-V browser; the names it
// lists ("DisplayName" + ID) only label the rows until the map is next read back.
#pragma once

#include <QMenu>

#include "pellory/editors/sourceengine.h"

class QAction;
class QToolButton;
class QTreeWidget;

namespace pellory {

class HyperVEngineFrame : public ISourceEngine {
  Q_OBJECT

 public:
  explicit HyperVEngineFrame(QWidget* parent);

  void setEngineProps(const EngineProps& props) override;
  EngineProps getEngineProps() const override;

 public slots:
  void on_hypervAdd_clicked();
  void on_hypervDel_clicked();
  void on_actionChoose_VMs_triggered();
  void on_actionHyperVExclude_file_triggered();

 private:
  void openVmBrowser();
  QMenu menu;

  QTreeWidget* hypervTree;
  QToolButton* hypervAdd;
  QToolButton* hypervDel;
  QAction* actionChoose_VMs;
  QAction* actionHyperVExclude_file;
};

}  // namespace pellory
