/*
 * Runs exports and imports through an EfsApi and connects its C-style callbacks to the program's
 * own function or reader. ReadAll and WriteAll enter the address of a local object in a
 * process-wide table, pass the key through the API and remove the entry once the call returns. The
 * callbacks use that key to find the object again. Failures travel as Windows error codes, except
 * a reader's own error, which is kept in ImportState and returned unchanged.
 */
#include "lib/winefs/raw/raw.h"

#include <map>
#include <mutex>
#include <variant>

#include "lib/utf16le/utf16le.h"
#include "lib/winerror/winerror.h"
#include "lib/sync/thread_safety.h"

namespace lib::winefs::raw {
namespace {

struct ImportState {
  io::Reader* r;
  Error readErr;
};

// Callbacks receive only a pointer-sized value: a key of this table.
class ContextTable {
 public:
  using Entry = std::variant<PfeExportFunc*, ImportState*>;
  uintptr_t Add(Entry e) {
    lib::sync::MutexLock lk(mu_);
    // The first key is 1, so a null key finds no entry.
    uintptr_t k = ++next_;
    entries_[k] = e;
    return k;
  }
  void Remove(uintptr_t k) {
    lib::sync::MutexLock lk(mu_);
    entries_.erase(k);
  }
  // Gives null for an unknown key and for an entry of the other kind. The pointer is used after
  // the lock is released, so the object must outlive the callback; ReadAll and WriteAll ensure
  // this by removing the entry only after the API returns.
  template <typename T>
  T* Find(void* key) {
    lib::sync::MutexLock lk(mu_);
    auto it = entries_.find(reinterpret_cast<uintptr_t>(key));
    if (it == entries_.end()) return nullptr;
    auto* p = std::get_if<T*>(&it->second);
    return p ? *p : nullptr;
  }

 private:
  lib::sync::Mutex mu_;
  uintptr_t next_ GUARDED_BY(mu_) = 0;
  std::map<uintptr_t, Entry> entries_ GUARDED_BY(mu_);
};

ContextTable& Table() {
  static ContextTable t;
  return t;
}

}  // namespace

Result<EncryptedFile> Open(std::string_view path, EfsFlag flag, EfsApi& api) {
  if (path.empty()) return Fail(winerror::Errno(winerror::kBadArguments));
  std::string p(path);
  if (api.WantsBackslashes()) {
    for (char& c : p) {
      if (c == '/') c = '\\';
    }
  }
  auto p16 = utf16le::StringToUTF16LEBytes(p, true);
  void* ctx = nullptr;
  uint32_t rc = api.OpenEncryptedFileRawW(p16, flag, &ctx);
  if (rc != 0) return Fail(winerror::Errno(rc));
  return EncryptedFile(api, ctx);
}

Error EncryptedFile::ReadAll(PfeExportFunc f) {
  uintptr_t key = Table().Add(&f);
  uint32_t rc = api_->ReadEncryptedFileRaw(winefs_export_callback, reinterpret_cast<void*>(key), efsContext_);
  Table().Remove(key);
  if (rc != 0) return winerror::Errno(rc);
  return nullptr;
}

Error EncryptedFile::WriteAll(io::Reader& r) {
  ImportState st{&r, {}};
  uintptr_t key = Table().Add(&st);
  uint32_t rc = api_->WriteEncryptedFileRaw(winefs_import_callback, reinterpret_cast<void*>(key), efsContext_);
  Table().Remove(key);
  // Both tests are needed: the code alone could also come from the API, and then no reader error
  // is stored.
  if (rc == kImportReadFailed && st.readErr) return st.readErr;
  if (rc != 0) return winerror::Errno(rc);
  return nullptr;
}

void EncryptedFile::Close() {
  // Null after an earlier Close or a move, which makes the destructor's call harmless.
  if (efsContext_) {
    api_->CloseEncryptedFileRaw(efsContext_);
    efsContext_ = nullptr;
  }
}

uint32_t winefs_export_callback(const uint8_t* data, void* key, uint32_t length) {
  PfeExportFunc* f = Table().Find<PfeExportFunc>(key);
  if (!f) return winerror::kBrokenPipe;
  return (*f)(std::vector<uint8_t>(data, data + length));
}

uint32_t winefs_import_callback(uint8_t* data, void* key, uint32_t* length) {
  ImportState* st = Table().Find<ImportState>(key);
  if (!st) return winerror::kOperationAborted;
  std::vector<uint8_t> buf(*length);
  for (;;) {
    // With no room, a read could bring no bytes and the loop might not end.
    if (buf.empty()) {
      *length = 0;
      return 0;
    }
    // A successful read of 0 bytes is tried again, because a length of 0 would tell the API that
    // the stream has ended.
    auto n = st->r->Read(buf);
    if (n && *n > 0) {
      std::copy(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(*n), data);
      *length = static_cast<uint32_t>(*n);
      return 0;
    }
    if (!n) {
      if (n.error() == io::Eof()) {
        *length = 0;
        return 0;
      }
      // The callback can return only a number, so the error itself waits here for WriteAll.
      st->readErr = n.error();
      return kImportReadFailed;
    }
  }
}

}  // namespace lib::winefs::raw
