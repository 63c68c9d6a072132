/*
 * Maps an engine type text to the function that builds its frame. The first call of
 * engineFrameTable runs the family functions in turn, each appending its rows, and the finished
 * table stays constant for the rest of the program. createEngineFrameFor looks a type up there and
 * calls the row's maker; availability is asked at that moment and not when the table is built.
 */
#include "pellory/editors/engineframes.h"

namespace pellory {

// Duplicates are not checked: a second row for the same type would be listed by engines() but not
// reached by find, which stops at the first match.
void EngineFrameTable::add(const char* engine, EngineFrameMaker make, bool (*available)()) {
  rows_.append(EngineFrameRow{QString::fromUtf8(engine), make, available});
}

// The pointer leads into the table's own list, so it holds only while the table lives and gets no
// further rows.
const EngineFrameRow* EngineFrameTable::find(const QString& engine) const {
  for (const EngineFrameRow& row : rows_) {
    if (row.engine != engine) continue;
    // An unavailable match ends the search; later rows are not tried for the same type.
    if (row.available && !row.available()) return nullptr;
    return &row;
  }
  return nullptr;
}

QStringList EngineFrameTable::engines() const {
  QStringList out;
  for (const EngineFrameRow& row : rows_) out.append(row.engine);
  return out;
}

const EngineFrameTable& engineFrameTable() {
  // The initializer runs once, at the first call, even with several threads. The order of the
  // calls below is the order engines() reports.
  static const EngineFrameTable table = [] {
    EngineFrameTable t;
    addFileEngineFrames(t);
    addSimpleEngineFrames(t);
    addDatabaseEngineFrames(t);
    addVirtualMachineEngineFrames(t);
    addVssWriterEngineFrames(t);
    addMongoDBEngineFrames(t);
    addDiskImageEngineFrames(t);
    return t;
  }();
  return table;
}

ISourceEngine* createEngineFrameFor(const QString& engine, QWidget* parent) {
  const EngineFrameRow* row = engineFrameTable().find(engine);
  return row ? row->make(parent) : nullptr;
}

}  // namespace pellory

// ---- Files and folders ----

#include "pellory/editors/fileengineframe.h"

void pellory::addFileEngineFrames(EngineFrameTable& t) {
  t.add("engine1/file", makeEngineFrame<FileEngineFrame>);
}

// ---- Command output, system state, Windows system backup ----

#include "pellory/editors/simpleframes.h"

void pellory::addSimpleEngineFrames(EngineFrameTable& t) {
  t.add("engine1/stdout", makeEngineFrame<StdoutEngineFrame>);
  t.add("engine1/systemstate", makeEngineFrame<SystemStateEngineFrame>);
  t.add("engine1/windowssystem", makeEngineFrame<WindowsSystemEngineFrame>);
}

// ---- Databases: MySQL, SQL Server, Exchange ----

#include "pellory/editors/databaseframes.h"

void pellory::addDatabaseEngineFrames(EngineFrameTable& t) {
  t.add("engine1/mysql", makeEngineFrame<MySQLEngineFrame>);
  t.add("engine1/mssql", makeEngineFrame<MSSQLEngineFrame>);
  t.add("engine1/exchangeedb", makeEngineFrame<ExchangeEDBEngineFrame>);
}

// ---- Virtual machines: Hyper-V ----

#include "pellory/editors/hypervframe.h"

void pellory::addVirtualMachineEngineFrames(EngineFrameTable& t) {
  t.add("engine1/hyperv", makeEngineFrame<HyperVEngineFrame>);
}

// ---- Application-aware writers ----

#include "pellory/editors/vsswriterframe.h"

void pellory::addVssWriterEngineFrames(EngineFrameTable& t) {
  t.add("engine1/vsswriter", makeEngineFrame<VSSWriterEngineFrame>);
}

// ---- MongoDB ----

#include "pellory/editors/mongodbframe.h"

void pellory::addMongoDBEngineFrames(EngineFrameTable& t) { t.add("engine1/mongodb", makeEngineFrame<MongoDBEngineFrame>); }

// ---- Disk images (only while the experimental option is on: experimentalOptionsOn) ----

#include "pellory/core/displaytexts.h"
#include "pellory/editors/windiskframe.h"

void pellory::addDiskImageEngineFrames(EngineFrameTable& t) {
  // The function itself is passed, not its result, so switching the option takes effect at the
  // next look-up without building the table again.
  t.add("engine1/windisk", makeEngineFrame<WinDiskEngineFrame>, experimentalOptionsOn);
}
