#include "machineid/wmi.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "lib/json/value.h"

namespace machineid {
namespace {

class UnavailableWmiClient : public WmiClient {
 public:
  lib::Result<std::vector<WmiRow>> Query(std::string_view, std::string_view) override {
    return lib::Fail(lib::errors::New("not available on this platform"));
  }
};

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
          row[k] = "";
        } else {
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

std::mutex g_mu;
WmiClient* g_test = nullptr;

}  // namespace

std::unique_ptr<WmiClient> NewFileWmiClient(std::string path) { return std::make_unique<FileWmiClient>(std::move(path)); }

WmiClient& DefaultWmiClient() {
  {
    std::lock_guard<std::mutex> l(g_mu);
    if (g_test) return *g_test;
  }
  // The variable is read at each call, so a test or a parent can point a process at
  // another fixture.
  const char* path = std::getenv(kWmiFileEnv);
  static UnavailableWmiClient unavailable;
  if (!path || !*path) return unavailable;
  static std::mutex fileMu;
  static std::map<std::string, std::unique_ptr<WmiClient>> files;
  std::lock_guard<std::mutex> l(fileMu);
  auto& c = files[path];
  if (!c) c = NewFileWmiClient(path);
  return *c;
}

void SetWmiClientForTest(WmiClient* c) {
  std::lock_guard<std::mutex> l(g_mu);
  g_test = c;
}

}  // namespace machineid
