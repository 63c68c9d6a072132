// Which frame edits which Protected Item type: one table from the engine type text
// (compared exactly) to the function that builds its frame. The item editor asks the
// table and nothing else; a type without a row, or whose row is not available now, has
// no frame and cannot be edited.
//
// The rows come in families, one registration function each, defined in its own block
// of engineframes.cpp: a family adds a type by adding one line to its block (and the
// include of its frame's header inside that block).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "pellory/editors/sourceengine.h"

namespace pellory {

using EngineFrameMaker = ISourceEngine* (*)(QWidget* parent);

template <typename Frame>
ISourceEngine* makeEngineFrame(QWidget* parent) {
  return new Frame(parent);
}

struct EngineFrameRow {
  QString engine;
  EngineFrameMaker make = nullptr;
  // Whether the row counts now (read at every look-up); null: always.
  bool (*available)() = nullptr;
};

class EngineFrameTable {
 public:
  void add(const char* engine, EngineFrameMaker make, bool (*available)() = nullptr);
  // The row of the type when there is one and it is available now, else null.
  const EngineFrameRow* find(const QString& engine) const;
  // Every type with a row, available or not, in the order added.
  QStringList engines() const;

 private:
  QList<EngineFrameRow> rows_;
};

// The table of this program, built once from the families below.
const EngineFrameTable& engineFrameTable();

// The frame of the type with `parent` as its parent, or null when the type has none.
ISourceEngine* createEngineFrameFor(const QString& engine, QWidget* parent);

// The families. Each adds its rows to the table.
void addFileEngineFrames(EngineFrameTable& table);            // engine1/file
void addSimpleEngineFrames(EngineFrameTable& table);          // engine1/stdout, systemstate, windowssystem
void addDatabaseEngineFrames(EngineFrameTable& table);        // engine1/mysql, mssql, exchangeedb
void addVirtualMachineEngineFrames(EngineFrameTable& table);  // engine1/hyperv
void addVssWriterEngineFrames(EngineFrameTable& table);       // engine1/vsswriter
void addMongoDBEngineFrames(EngineFrameTable& table);         // engine1/mongodb
void addDiskImageEngineFrames(EngineFrameTable& table);       // engine1/windisk (experimental option only)

}  // namespace pellory
