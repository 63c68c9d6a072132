/*
 * Answers WMI queries without Windows. DefaultWmiClient picks who answers: a client set by a test,
 * else one that reads the JSON fixture named in the environment, else one that knows only disk
 * drives and builds their rows from the disk view and /sys/block. The pointer to the test client
 * and the table of fixture clients have separate locks, which cover the choice of a client but not
 * the queries made on it.
 */
#include "machineid/wmi.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "lib/json/value.h"
#include "lib/ntapi/diskview.h"
#include "lib/sync/thread_safety.h"

namespace machineid {
namespace {

// Gives the first line without trailing blanks, or an empty text if the file cannot be read.
std::string SysText(const std::string& path) {
  std::ifstream f(path);
  std::string s;
  std::getline(f, s);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// WMI query keywords and class names ignore letter case, so the text is lowered before the search.
// The match wants a single space after "from", and selected columns or conditions are not applied:
// the caller gets full rows for all drives.
bool AsksForDiskDrives(std::string_view query) {
  std::string q(query);
  for (char& ch : q) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return q.find("from win32_diskdrive") != std::string::npos;
}

// The disk drives as the disk view numbers them, with what /sys/block tells of each;
// the geometry is the usual translation (255 heads, 63 sectors per track).
std::vector<WmiRow> DiskDriveRows() {
  std::vector<WmiRow> rows;
  for (const auto& d : lib::ntapi::diskview::Disks()) {
    WmiRow r;
    std::string sys = d.sysName.empty() ? std::string() : "/sys/block/" + d.sysName;
    std::string model = sys.empty() ? std::string() : SysText(sys + "/device/model");
    std::string serial = sys.empty() ? std::string() : SysText(sys + "/device/serial");
    // Some drivers, virtio disks among them, put the serial number directly under the block
    // device.
    if (!sys.empty() && serial.empty()) serial = SysText(sys + "/serial");
    // The fallback of 512 also keeps the division below from dividing by zero.
    int64_t bps = d.sectorSize > 0 ? d.sectorSize : 512;
    // Division drops a partly filled cylinder. With 512-byte sectors a cylinder is 255 * 63 * 512
    // = 8225280 bytes, so a disk of 1000000000 bytes has 121 cylinders. TotalSectors then comes to
    // 1943865, fewer than the 1953125 that Size implies.
    int64_t cylinders = d.size / (255 * 63 * bps);
    r["DeviceID"] = "\\\\.\\PHYSICALDRIVE" + std::to_string(d.number);
    r["Model"] = model;
    r["Caption"] = model;
    r["SerialNumber"] = serial;
    r["Size"] = std::to_string(d.size);
    r["BytesPerSector"] = std::to_string(bps);
    r["TotalCylinders"] = std::to_string(cylinders);
    r["TotalHeads"] = "255";
    r["TracksPerCylinder"] = "255";
    r["SectorsPerTrack"] = "63";
    r["TotalTracks"] = std::to_string(cylinders * 255);
    r["TotalSectors"] = std::to_string(cylinders * 255 * 63);
    rows.push_back(std::move(r));
  }
  return rows;
}

// Without a fixture only the disk drives can be told, from the kernel's own records.
class UnavailableWmiClient : public WmiClient {
 public:
  lib::Result<std::vector<WmiRow>> Query(std::string_view ns, std::string_view query) override {
    if (ns == kDefaultNamespace && AsksForDiskDrives(query)) return DiskDriveRows();
    return lib::Fail(lib::errors::New("not available on this platform"));
  }
};

// The fixture maps a namespace to its queries, and a query's exact text to either an array of rows
// or an object with an "error" text, which becomes the failure. The file is read again at each
// query, so edits show without a new client.
class FileWmiClient : public WmiClient {
 public:
  explicit FileWmiClient(std::string path) : path_(std::move(path)) {}
  lib::Result<std::vector<WmiRow>> Query(std::string_view ns, std::string_view query) override {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return lib::Fail(lib::errors::Errorf("open %s: cannot read the WMI fixture", path_));
    std::stringstream ss;
    ss << in.rdbuf();
    auto doc = lib::json::Value::Parse(ss.str());
    if (!doc) return lib::Fail(lib::errors::Wrapf(doc.error(), "WMI fixture %s", path_));
    if (!doc->IsObject()) return lib::Fail(lib::errors::Errorf("WMI fixture %s: not an object", path_));
    const lib::json::Value* space = doc->Find(ns);
    if (!space || !space->IsObject()) return lib::Fail(lib::errors::New("Invalid namespace"));
    const lib::json::Value* answer = space->Find(query);
    if (!answer) return lib::Fail(lib::errors::New("Invalid query"));
    if (answer->IsObject()) {
      const lib::json::Value* err = answer->Find("error");
      if (err && err->IsString()) return lib::Fail(lib::errors::New(err->Text()));
      return lib::Fail(lib::errors::Errorf("WMI fixture %s: an answer is rows or an error", path_));
    }
    if (!answer->IsArray()) return lib::Fail(lib::errors::Errorf("WMI fixture %s: an answer is rows or an error", path_));
    std::vector<WmiRow> rows;
    for (const auto& r : answer->AsArray()) {
      if (!r.IsObject()) return lib::Fail(lib::errors::Errorf("WMI fixture %s: a row is an object", path_));
      WmiRow row;
      for (const auto& [k, v] : r.AsObject()) {
        if (v.IsString() || v.IsNumber()) {
          row[k] = v.Text();
        } else if (v.IsBool()) {
          row[k] = v.AsBool() ? "true" : "false";
        } else if (v.IsNull()) {
          // A null property stays in the row as an empty text, which getSMBiosUUID_Wmic treats
          // like a missing UUID.
          row[k] = "";
        } else {
          // A nested array or object fails the whole answer instead of being dropped from its row.
          return lib::Fail(lib::errors::Errorf("WMI fixture %s: property %s is not a plain value", path_, k));
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

 private:
  std::string path_;
};

lib::sync::Mutex g_mu;
WmiClient* g_test GUARDED_BY(g_mu) = nullptr;

}  // namespace

std::unique_ptr<WmiClient> NewFileWmiClient(std::string path) { return std::make_unique<FileWmiClient>(std::move(path)); }

// The returned reference is used after the locks are released. Fixture clients stay valid because
// they are never removed from the table and sit behind pointers, so a growing table does not move
// them.
WmiClient& DefaultWmiClient() {
  {
    lib::sync::MutexLock l(g_mu);
    if (g_test) return *g_test;
  }
  // The variable is read at each call, so a test or a parent can point a process at
  // another fixture.
  const char* path = std::getenv(kWmiFileEnv);
  static UnavailableWmiClient unavailable;
  if (!path || !*path) return unavailable;
  static lib::sync::Mutex fileMu;
  static std::map<std::string, std::unique_ptr<WmiClient>> files GUARDED_BY(fileMu);
  lib::sync::MutexLock l(fileMu);
  // A new path gets an empty slot here, filled on the next line. Holding the lock over both keeps
  // two threads from creating a client for the same path.
  auto& c = files[path];
  if (!c) c = NewFileWmiClient(path);
  return *c;
}

// The pointer is not owned: the client has to live until another call replaces it, and nullptr
// brings back the normal choice.
void SetWmiClientForTest(WmiClient* c) {
  lib::sync::MutexLock l(g_mu);
  g_test = c;
}

}  // namespace machineid
