// The GUI's readers of torvik's JSON: the disk list, the news, the records of the
// profile and of a job's detail as the models read them, and the readers of
// pellory/core/outputreaders.h (the job list and a job's properties, the profile fetch with
// its hash line, the snapshot list, the search hits, the snapshot browser's reply
// lines, the import products, the bucket names, the item lists of the database and
// virtual-machine browsers, and the storage providers). The first byte picks the
// reader; the rest is torvik's output. Whatever the output, a reader ends in a value or
// an error; a record written back reads back to what it wrote; a fetched profile
// printed again with its hash reads back to the same; and the names that torvik's
// browse actions print are the names the browsers list.
#include <QJsonDocument>
#include <QJsonObject>

#include "fuzz/fuzz.h"
#include "lib/json/utf8.h"
#include "pellory/editors/windiskframe.h"
#include "pellory/mainwindow/dashboardframe.h"
#include "pellory/core/outputreaders.h"
#include "pellory/core/profilecommands.h"
#include "pellory/core/profilejson.h"
#include "pellory/core/profilerecords.h"
#include "quarnc/tasks/dbbrowse/dbbrowse.h"
#include "quarnc/tasks/hvbrowse/hvbrowse.h"

namespace {

std::string Compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

template <typename R>
void RecordReadsBack(const R& r) {
  const QJsonObject written = pellory::json::writeRecord(r);
  R back;
  back.fromJson(written);
  const QJsonObject again = pellory::json::writeRecord(back);
  FUZZ_CHECK(again == written, Compact(written));
}

template <typename R>
void ReadsBack(const QByteArray& text) {
  R r;
  r.fromJson(QJsonDocument::fromJson(text).object());
  RecordReadsBack(r);
}

template <typename T>
void Refused(const std::optional<T>& read, const QString& error) {
  FUZZ_CHECK(read || !error.isEmpty(), "a refused output without a reason");
}

// A reader that only ends in a value or an error.
template <auto Read>
void Reads(const QByteArray& text) {
  QString error;
  Refused(Read(text, error), error);
}

void JobList(const QByteArray& text) {
  QString error;
  const auto jobs = pellory::readJobList(text, error);
  Refused(jobs, error);
  if (jobs) {
    for (const pellory::BackupJobDetail& j : *jobs) RecordReadsBack(j);
  }
}

void JobProperties(const QByteArray& text) {
  QString error;
  const auto job = pellory::readJobProperties(text, error);
  Refused(job, error);
  if (job) RecordReadsBack(*job);
}

// The account is the text before the first NUL, the output the rest.
void FetchedProfile(fuzz::Input& in) {
  const std::string_view user = in.Part();
  const std::string_view rest = in.Rest();
  const QString username = QString::fromUtf8(user.data(), int(user.size()));
  QString error;
  const auto f = pellory::readFetchedProfile(QByteArray(rest.data(), int(rest.size())), username, error);
  Refused(f, error);
  if (!f) return;
  FUZZ_CHECK(f->profile.Username == username, "a profile of another account taken");
  // As torvik prints it: the indented profile, then the hash line.
  const QJsonObject written = pellory::toJson(f->profile);
  const QByteArray printed = QJsonDocument(written).toJson(QJsonDocument::Indented) + pellory::kProfileHashLinePrefix +
                             f->hash.toUtf8() + "\n";
  QString again;
  const auto back = pellory::readFetchedProfile(printed, username, again);
  FUZZ_CHECK(back.has_value(), again.toStdString());
  FUZZ_CHECK(pellory::toJson(back->profile) == written, Compact(written));
  FUZZ_CHECK(back->hash == f->hash, f->hash.toStdString());
}

void TreeReply(const QByteArray& line) {
  QString error;
  const auto reply = pellory::readTreeReplyLine(line, error);
  Refused(reply, error);
  if (!reply) return;
  FUZZ_CHECK(reply->entries.isEmpty() || reply->request.startsWith(QLatin1String("T ")), "entries of another request");
  for (const pellory::TreeEntry& e : reply->entries) {
    FUZZ_CHECK(e.isFolder() || (e.subtree.isEmpty() && !e.totalsKnown), "a file with a folder's tree");
    FUZZ_CHECK(!e.isFolder() || e.size == 0, "a folder with a file's size");
  }
}

// The parts of the input, split at NULs, are names (and, for the machines, the display
// names after them). What torvik prints for them, the browser lists: each name that is
// UTF-8 under itself, or the machine's under its display name.
void BrowsedNames(fuzz::Input& in) {
  const bool machines = in.Byte() & 1;
  std::vector<std::string> names;
  std::vector<quarnc::tasks::hvbrowse::HVMachineInfo> vms;
  while (!in.Empty()) {
    std::string name(in.Part());
    if (machines) {
      vms.push_back({name, std::string(in.Part())});
    } else {
      names.push_back(std::move(name));
    }
  }
  const std::string printed =
      machines ? quarnc::tasks::hvbrowse::FormatMachines(vms) : quarnc::tasks::dbbrowse::NamesObject(names) + "\n";
  QString error;
  const auto items = pellory::readBrowsedItems(QByteArray::fromStdString(printed), error);
  FUZZ_CHECK(items.has_value(), error.toStdString() + "\n" + printed);
  std::map<std::string, std::string> expected;
  if (machines) {
    for (const auto& vm : vms) expected[vm.ID] = vm.DisplayName;
  } else {
    for (const auto& n : names) expected[n] = n;
  }
  bool exact = true;
  for (const auto& [k, v] : expected) exact = exact && lib::json::ValidUTF8(k) && lib::json::ValidUTF8(v);
  if (!exact) return;
  FUZZ_CHECK(items->size() == int(expected.size()), printed);
  for (const auto& [k, v] : expected) {
    const QString key = QString::fromStdString(k);
    FUZZ_CHECK(items->contains(key) && items->value(key) == QString::fromStdString(v), printed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t which = in.Byte();
  if (which % 16 == 6) {
    FetchedProfile(in);
    return 0;
  }
  if (which % 16 == 14) {
    BrowsedNames(in);
    return 0;
  }
  const std::string_view rest = in.Rest();
  const QByteArray text(rest.data(), static_cast<int>(rest.size()));
  switch (which % 16) {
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
    case 4: JobList(text); break;
    case 5: JobProperties(text); break;
    case 7: Reads<pellory::readSnapshotList>(text); break;
    case 8: Reads<pellory::readSearchHits>(text); break;
    // The reply line is base64 of the JSON: most inputs are the JSON, encoded here.
    case 9: TreeReply(text.toBase64()); break;
    case 10: TreeReply(text); break;
    case 11: Reads<pellory::readImportOptions>(text); break;
    case 12: Reads<pellory::readBucketNames>(text); break;
    case 13: Reads<pellory::readBrowsedItems>(text); break;
    case 15: Reads<pellory::readStorageProviders>(text); break;
  }
  return 0;
}
