// The GUI's readers of torvik's JSON: the disk list, the news, and the records of the
// profile and of a job's detail as the models read them. The first byte picks the
// reader; the rest is torvik's output. Whatever the output, a reader ends in a value or
// an error, and a record written back reads back to what it wrote.
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzz/fuzz.h"
#include "pellory/editors/windiskframe.h"
#include "pellory/mainwindow/dashboardframe.h"
#include "pellory/profilejson.h"
#include "pellory/profilerecords.h"

namespace {

template <typename R>
void ReadsBack(const QByteArray& text) {
  const QJsonObject o = QJsonDocument::fromJson(text).object();
  R r;
  r.fromJson(o);
  const QJsonObject written = pellory::json::writeRecord(r);
  R back;
  back.fromJson(written);
  const QJsonObject again = pellory::json::writeRecord(back);
  FUZZ_CHECK(again == written, QJsonDocument(written).toJson(QJsonDocument::Compact).toStdString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t which = in.Byte();
  const std::string_view rest = in.Rest();
  const QByteArray text(rest.data(), static_cast<int>(rest.size()));
  switch (which % 4) {
    case 0: {
      QList<pellory::WinDisk> disks;
      QString error;
      const bool ok = pellory::parseDiskList(text, disks, error);
      FUZZ_CHECK(ok || !error.isEmpty(), "a refused disk list without a reason");
      break;
    }
    case 1: static_cast<void>(pellory::parseNews(text)); break;
    case 2: ReadsBack<pellory::UserProfileConfig>(text); break;
    case 3: ReadsBack<pellory::BackupJobDetail>(text); break;
  }
  return 0;
}
