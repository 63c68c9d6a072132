/*
 * Makes the zone library load named time zones out of one zip file and checks that this works.
 * Check settles the path, stores it under the mutex through UseZoneinfoZip, which also installs
 * ZipFactory, and then loads a probe zone; that load comes back through ZipFactory and
 * OpenZoneFromZip, so it exercises the whole path. Each entry is read completely into a
 * MemorySource, so no zip handle outlives the call that opened it.
 */
#include "quarnc/checktimezone/checktimezone.h"

#include <cctz/time_zone.h>
#include <cctz/zone_info_source.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <mutex>

#include "lib/diaglog/diaglog.h"
#include "lib/fmt/sprintf.h"
#include "lib/sync/thread_safety.h"

namespace quarnc::checktimezone {

namespace {

class MemorySource final : public cctz::ZoneInfoSource {
 public:
  explicit MemorySource(std::string data) : data_(std::move(data)) {}
  std::size_t Read(void* ptr, std::size_t size) override {
    size_t n = std::min(size, data_.size() - pos_);
    std::memcpy(ptr, data_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  int Skip(std::size_t offset) override {
    // Compares with what is left instead of adding to pos_, so a huge offset cannot wrap round; a
    // refused skip leaves the position as it was.
    if (offset > data_.size() - pos_) return -1;
    pos_ += offset;
    return 0;
  }

 private:
  std::string data_;
  size_t pos_ = 0;
};

lib::sync::Mutex g_mu;
std::string g_zip_path GUARDED_BY(g_mu);

std::unique_ptr<cctz::ZoneInfoSource> ZipFactory(
    const std::string& name,
    const std::function<std::unique_ptr<cctz::ZoneInfoSource>(const std::string&)>& fallback) {
  // The local zone is the system's, as on the platform this system comes from.
  if (name == "localtime") return fallback(name);
  std::string path;
  {
    // The lock covers only the copy of the path, so the zip is opened and read without it.
    lib::sync::MutexLock l(g_mu);
    path = g_zip_path;
  }
  return OpenZoneFromZip(path, name);
}

}  // namespace

std::unique_ptr<cctz::ZoneInfoSource> OpenZoneFromZip(const std::string& zip_path, const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return nullptr;
  int err = 0;
  zip_t* z = zip_open(zip_path.c_str(), ZIP_RDONLY, &err);
  if (!z) return nullptr;
  std::unique_ptr<cctz::ZoneInfoSource> result;
  zip_stat_t st;
  zip_int64_t idx = zip_name_locate(z, name.c_str(), 0);
  // libzip flags which stat fields it filled in, so the size counts only with ZIP_STAT_SIZE set.
  // The limit, 64 << 20 or 67,108,864 bytes, is tested before a buffer of the entry's size is
  // allocated.
  if (idx >= 0 && zip_stat_index(z, static_cast<zip_uint64_t>(idx), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
      st.size < (64u << 20)) {
    if (zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(idx), 0)) {
      std::string data(st.size, '\0');
      zip_int64_t n = zip_fread(f, data.data(), data.size());
      zip_fclose(f);
      if (n == static_cast<zip_int64_t>(data.size())) result = std::make_unique<MemorySource>(std::move(data));
    }
  }
  zip_discard(z);
  return result;
}

void UseZoneinfoZip(const std::string& path) {
  {
    lib::sync::MutexLock l(g_mu);
    g_zip_path = path;
  }
  cctz_extension::zone_info_source_factory = ZipFactory;
}

lib::Error Check() {
  const char* env = std::getenv("ZONEINFO");
  std::string path = env ? env : "";
  const bool chosen = !path.empty();
  if (!chosen) {
    path = kDefaultZoneinfo;
    ::setenv("ZONEINFO", path.c_str(), 1);
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (chosen) return lib::errors::New(kMissingMessage);
    // With the error code, a working folder that cannot be determined gives an empty name in the
    // message instead of an exception.
    std::error_code ec;
    const std::string cwd = std::filesystem::current_path(ec).string();
    return lib::errors::New(lib::fmt::Sprintf(kNotInInstallationFolderMessage, cwd));
  }
  UseZoneinfoZip(path);
  cctz::time_zone tz;
  if (!cctz::load_time_zone(kProbeZone, &tz)) return lib::errors::New(kUnloadableMessage);
  return nullptr;
}

void Assert() {
  if (lib::Error e = Check()) {
    lib::diaglog::Print(e.Text());
    std::_Exit(1);
  }
}

}  // namespace quarnc::checktimezone
