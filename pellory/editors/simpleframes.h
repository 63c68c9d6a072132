// The frames of the item types that need no browsing: command output, system state and
// Windows system backup of volumes.
#pragma once

#include <QMenu>

#include "pellory/editors/sourceengine.h"

class QAction;
class QLineEdit;
class QToolButton;
class QTreeWidget;

namespace pellory {

// "engine1/stdout": the command whose output is backed up, its working folder and the
// file name the output is stored under.
class StdoutEngineFrame : public ISourceEngine {
  Q_OBJECT
 public:
  explicit StdoutEngineFrame(QWidget* parent);
  void setEngineProps(const EngineProps& props) override;
  // Always COMMAND, SAVEAS and WORKDIR, empty ones too (the placeholders are only shown).
  EngineProps getEngineProps() const override;

 private:
  QLineEdit* stdoutCommandStr;
  QLineEdit* stdoutWorkDir;
  QLineEdit* stdoutSaveAs;
};

// "engine1/systemstate": the volume that the system state is spooled to.
class SystemStateEngineFrame : public ISourceEngine {
  Q_OBJECT
 public:
  explicit SystemStateEngineFrame(QWidget* parent);
  void setEngineProps(const EngineProps& props) override;
  EngineProps getEngineProps() const override;

 private:
  QLineEdit* wssTempVolume;
};

// "engine1/windowssystem": the volumes (or all critical ones) and the spool volume.
class WindowsSystemEngineFrame : public ISourceEngine {
  Q_OBJECT
 public:
  explicit WindowsSystemEngineFrame(QWidget* parent);
  void setEngineProps(const EngineProps& props) override;
  EngineProps getEngineProps() const override;

  // Asks for one volume and adds it as "VOLUME-<milliseconds>".
  void promptAddVolume();

 public slots:
  void on_winsysAdd_clicked();
  void on_actionAdd_Volume_triggered();
  void on_winsysDel_clicked();
  void on_actionAdd_all_critical_volumes_triggered();

 private:
  QMenu menu;

  QTreeWidget* winsysItems;
  QToolButton* winsysAdd;
  QToolButton* winsysDel;
  QLineEdit* winsysSpoolVol;
  QAction* actionAdd_Volume;
  QAction* actionAdd_all_critical_volumes;
};

}  // namespace pellory
