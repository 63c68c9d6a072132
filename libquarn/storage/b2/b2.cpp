/*
 * Storage operations on the files of one B2 bucket, carried out as calls of the B2 client. Open
 * checks the bucket name, authorises the client and looks up the bucket before a backend exists,
 * so the methods can take both as given. Load, Save, Stat, Test and Remove hold one token of the
 * shared semaphore while they work; Walk, which serves both listings, takes one per page and gives
 * it up before the callbacks run. Bulk loads, streams, recursive deletion and the size count go to
 * shared helpers that are handed this backend.
 */
#include "libquarn/storage/b2/b2.h"

#include <cerrno>

#include "lib/freespace/freespace.h"
#include "lib/fs/fs.h"
#include "lib/httpclient/httpclient.h"
#include "lib/quantumbuffer/quantumbuffer.h"
#include "lib/semaphore/semaphore.h"

namespace libquarn::storage::b2 {

namespace errors = lib::errors;
using lib::semaphore::Token;

// The first check that fails gives the reason, so a short name with a bad character is reported as
// too short. The bounds are inclusive: "abcdef" (6 bytes) passes, "abcde" does not. Bytes are
// compared as unsigned values, so the bytes of a non-ASCII letter fall outside the ranges and are
// refused.
std::string CheckBucketName(std::string_view name) {
  if (name.empty()) return "bucket name is empty";
  if (name.size() < 6) return "bucket name is too short";
  if (name.size() > 50) return "bucket name is too long";
  for (unsigned char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
      return "bucket name contains invalid characters, allowed are: a-z, 0-9, dash (-)";
  }
  return {};
}

namespace {

// Blanks inside the text stay. For " ab\n" the first non-blank is at 1 and the last at 2, so 2
// bytes are kept. Text of blanks alone has no such positions and gives "".
std::string TrimBlanks(std::string_view s) {
  const char* set = " \r\n\t";
  size_t b = s.find_first_not_of(set);
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(set) - b + 1));
}

}  // namespace

// The two credentials replace those in the settings and are used as given, without the trimming
// that Open does. Client::New logs in over the network, so this call can block.
Result<std::unique_ptr<Client>> NewClient(const Context& ctx, std::string accountID, std::string applicationKey,
                                          ClientSettings s) {
  s.AccountID = std::move(accountID);
  s.ApplicationKey = std::move(applicationKey);
  if (s.APIURL.empty()) s.APIURL = kDefaultAPIURL;
  auto c = Client::New(ctx, std::move(s));
  if (!c) return Fail(errors::Wrap(c.error(), "b2.NewClient"));
  return c;
}

Result<std::shared_ptr<b2Backend>> Open(const Context& ctx, OpenSettings s, std::shared_ptr<lib::throttled::Domain> td,
                                        std::shared_ptr<lib::semaphore::Semaphore> sem, bool) {
  // Transport, retry and part-size settings are taken from s.Client, while its account, key,
  // address and throttle are overwritten below. Only this member is moved from, so the rest of s
  // is still readable.
  ClientSettings cs = std::move(s.Client);
  cs.AccountID = TrimBlanks(s.AccountID);
  cs.ApplicationKey = TrimBlanks(s.ApplicationKey);
  cs.APIURL = s.APIURL.empty() ? kDefaultAPIURL : s.APIURL;
  cs.Throttle = td;
  // Checked after trimming and before Client::New, so an unusable name fails without a network
  // request.
  const std::string bucket = TrimBlanks(s.Bucket);
  if (std::string why = CheckBucketName(bucket); !why.empty())
    return Fail(errors::Wrap(errors::New(why), "Invalid B2 configuration"));
  auto c = Client::New(ctx, std::move(cs));
  if (!c) return Fail(errors::Wrap(c.error(), "Couldn't create B2 client"));
  // Turns the name into the record with the bucket's ID, which the API calls need. A missing
  // bucket is reported here and not by the first load or save.
  auto b = (*c)->BucketByName(ctx, bucket);
  if (!b) return Fail(errors::Wrap(b.error(), "Bucket"));
  return std::make_shared<b2Backend>(std::move(*c), std::move(*b), std::move(sem), std::move(td));
}

// A null semaphore is replaced with an unlimited one, so the methods can dereference sem_ without
// a check.
b2Backend::b2Backend(std::unique_ptr<Client> client, Bucket bucket, std::shared_ptr<lib::semaphore::Semaphore> sem,
                     std::shared_ptr<lib::throttled::Domain> td)
    : client_(std::move(client)),
      bucket_(std::move(bucket)),
      sem_(sem ? std::move(sem) : lib::semaphore::Infinite()),
      td_(std::move(td)) {}

// A bucket has no real directories, only names that contain "/", so nothing has to exist before a
// save.
Error b2Backend::AssertDirExists(const Context&, std::string_view) { return {}; }
Error b2Backend::Close() { return {}; }
std::shared_ptr<lib::freespace::Information> b2Backend::FreeSpace() {
  return std::make_shared<lib::freespace::Unlimited>();
}
int64_t b2Backend::GetDownloadedByteCount() { return downloaded_->load(); }
int64_t b2Backend::GetUploadedByteCount() { return uploaded_->load(); }

Error b2Backend::DeleteDirRecursive(const Context& ctx, std::string_view dir) {
  return common::DeleteAllDataFallback(ctx, *this, dir);
}

// Either fills buf completely or fails with a count of 0. If 100 bytes are asked for at offset 0
// of a 40-byte file, 40 bytes land in buf, but the result is 0 with "read 40 byte(s) expected
// 100".
common::LoadResult b2Backend::Load(const Context& ctx, std::string_view path, std::span<uint8_t> buf, int64_t off) {
  if (off < 0) return {0, errors::New("offset is negative")};
  // Must end here: Download asks for an inclusive byte range, which cannot express zero bytes. A
  // missing file therefore goes unnoticed for an empty buffer.
  if (buf.empty()) return {0, {}};
  auto [dctx, cancel] = lib::context::WithCancel(ctx);
  Token t(*sem_);
  if (!t.Take(dctx)) return {0, ctx.Err()};
  auto r = client_->Download(dctx, bucket_, path, off, static_cast<int64_t>(buf.size()));
  size_t got = 0;
  if (!r) {
    cancel();
    // A range that starts at or past the end holds nothing: a short read, not a fault.
    if (APIStatus(r.error()) != 416) return {0, r.error()};
  } else {
    // A reply can arrive in pieces, so reading goes on until buf is full. The end of the stream
    // and a read error both just leave the loop; the comparison of got with the wanted size
    // reports either as a short read.
    while (got < buf.size()) {
      auto n = (*r)->Read(buf.subspan(got));
      if (!n) break;
      got += *n;
    }
    (*r)->Close().Ignore();
    cancel();
  }
  // Bytes that arrived are counted even when the load then fails as too short.
  downloaded_->fetch_add(static_cast<int64_t>(got));
  if (got == buf.size()) return {got, {}};
  return {0, errors::Errorf("%s: read %d byte(s) expected %d", path, got, buf.size())};
}

Result<std::vector<uint8_t>> b2Backend::LoadFull(const Context& ctx, std::string_view path) {
  return common::LoadFullFallback(ctx, *this, path);
}

Result<std::vector<std::vector<uint8_t>>> b2Backend::LoadMulti(const Context& ctx,
                                                               const std::vector<common::LoadMultiParams>& reqs) {
  return common::LoadMultiCoalesced(ctx, *this, reqs);
}

Result<std::vector<lib::bufferpool::Buffer>> b2Backend::LoadMultiBuffers(const Context& ctx,
                                                                 const std::vector<common::LoadMultiParams>& reqs) {
  return common::LoadMultiCoalescedBuffers(ctx, *this, reqs);
}

Result<std::unique_ptr<lib::io::ReadCloser>> b2Backend::LoadStream(const Context& ctx, std::string_view path,
                                                                   int64_t off, int64_t length) {
  if (off < 0) return Fail(errors::New("offset is negative"));
  if (length < 0) return Fail(errors::Errorf("invalid length %d", length));
  return common::DefaultLoadStreamImplementation(ctx, *this, path, off, length);
}

// Copies the data through the client's Writer in pieces of up to 256 KiB; nothing is visible under
// the name until the Writer's Close. The Writer works with dctx, so cancel() must not run before
// Close, which still sends requests.
Error b2Backend::Save(const Context& ctx, std::string_view path, lib::quantumbuffer::QuantumBuffer& buf,
                      std::string_view) {
  auto [dctx, cancel] = lib::context::WithCancel(ctx);
  Token t(*sem_);
  if (!t.Take(dctx)) return ctx.Err();
  // The seekable form, read from its start: a save that the caller repeats reads the
  // same bytes again.
  auto data = buf.GetBuffered();
  if (!data) return errors::Wrap(data.error(), "Copy");
  if (auto s = (*data)->Seek(0, lib::io::Whence::Start); !s) return errors::Wrap(s.error(), "Copy");
  auto w = client_->NewWriter(dctx, bucket_, path);
  std::vector<uint8_t> chunk(256 << 10);
  int64_t copied = 0;
  Error copyErr;
  while (true) {
    auto n = (*data)->Read(chunk);
    if (!n) {
      // Eof is the normal way out. Another error is kept, so that half-read data is aborted and
      // not committed.
      if (!errors::Is(n.error(), lib::io::Eof())) copyErr = n.error();
      break;
    }
    if (*n == 0) continue;
    auto wn = w->Write(std::span<const uint8_t>(chunk.data(), *n));
    if (!wn) {
      copyErr = wn.error();
      break;
    }
    copied += static_cast<int64_t>(*wn);
  }
  // Counts what the writer accepted, not what was sent: a small file is still in the writer's
  // buffer at this point and goes out in Close.
  uploaded_->fetch_add(copied);
  if (copyErr) {
    // Nothing partial is committed: no single upload is sent, a large file is
    // cancelled.
    w->Abort();
    cancel();
    return errors::Wrap(copyErr, "Copy");
  }
  Error e = w->Close();
  cancel();
  if (e) return errors::Wrap(e, "Close");
  return {};
}

// A missing file becomes an ENOENT path error, so callers can tell it from a failure of the
// service.
Result<common::FileInfo> b2Backend::Stat(const Context& ctx, std::string_view path) {
  auto [dctx, cancel] = lib::context::WithCancel(ctx);
  Token t(*sem_);
  if (!t.Take(dctx)) return Fail(ctx.Err());
  auto f = client_->FileInfo(dctx, bucket_, path);
  cancel();
  if (!f) {
    if (IsNotFound(f.error()))
      return Fail(errors::Wrap(lib::fs::MakePathErrno("stat", std::string(path), ENOENT), "Stat"));
    return Fail(errors::Wrap(f.error(), "Stat"));
  }
  return common::FileInfo{f->ContentLength};
}

// Only a missing file gives false; other failures stay errors, so that an outage is not taken for
// absence.
Result<bool> b2Backend::Test(const Context& ctx, std::string_view path) {
  auto [dctx, cancel] = lib::context::WithCancel(ctx);
  Token t(*sem_);
  if (!t.Take(dctx)) return Fail(ctx.Err());
  auto f = client_->FileInfo(dctx, bucket_, path);
  cancel();
  if (f) return f->Action == "upload";
  if (IsNotFound(f.error())) return false;
  return Fail(f.error());
}

// The path is also the listing prefix, so for "a/b" the service lists "a/bc" too. Names come
// sorted, which puts "a/b" itself first, and the first different name ends the work.
Error b2Backend::Remove(const Context& ctx, std::string_view path) {
  auto [dctx, cancel] = lib::context::WithCancel(ctx);
  Token t(*sem_);
  if (!t.Take(dctx)) return ctx.Err();
  // Every version goes: removing only the latest would bring an older one back.
  std::string startName(path), startID;
  common::PageMarkers markers("Delete");
  int deleted = 0;
  while (true) {
    auto page = client_->ListFileVersions(dctx, bucket_, path, "", startName, startID, kListPageSize);
    if (!page) return errors::Wrap(page.error(), "Delete");
    bool past = false;
    for (const auto& v : page->Files) {
      if (v.FileName != path) {
        past = true;
        break;
      }
      if (Error e = client_->DeleteFileVersion(dctx, v.FileName, v.FileID)) {
        // A version that another task removed first is gone all the same.
        if (!IsNotFound(e)) return errors::Wrap(e, "Delete");
      }
      // Versions that were already gone count as well, so losing a race against another remove
      // does not end in ENOENT.
      deleted++;
    }
    // Another page matters only if it begins with the same name, that is, when the versions of
    // path did not fit on this one.
    if (past || page->NextFileName.empty() || page->NextFileName != path) break;
    if (Error e = markers.Next(page->NextFileID)) return e;
    // Name and ID are needed together: the name alone does not say at which of its versions to go
    // on.
    startName = page->NextFileName;
    startID = page->NextFileID;
  }
  if (deleted == 0) return errors::Wrap(lib::fs::MakePathErrno("remove", std::string(path), ENOENT), "Delete");
  return {};
}

// An empty dir walks the whole bucket. An error from fn stops the walk and is returned unchanged.
Error b2Backend::Walk(const Context& ctx, std::string_view dir, bool recursive,
                      const std::function<Error(const FileVersion&, const std::string& rel)>& fn) {
  std::string folder(dir);
  if (folder.starts_with('/')) folder.erase(0, 1);
  // The closing slash keeps out neighbours: "/a" becomes "a/", which matches "a/x" but not "ab/x".
  if (!folder.empty() && !folder.ends_with('/')) folder += '/';
  std::string start;
  common::PageMarkers markers("List");
  while (true) {
    if (Error e = ctx.Err()) return e;
    Result<ListPage> page = [&]() -> Result<ListPage> {
      // The token is held for the page's fetch only: the callbacks may use this
      // backend themselves (the fallback deletion removes from inside the walk).
      Token t(*sem_);
      if (!t.Take(ctx)) return Fail(ctx.Err());
      // With the delimiter "/" the service folds deeper names into folder entries, which the
      // action test below drops; without one the whole tree is listed.
      return client_->ListFileNames(ctx, bucket_, folder, recursive ? "" : "/", start, kListPageSize);
    }();
    if (!page) return page.error();
    for (const auto& f : page->Files) {
      if (Error e = ctx.Err()) return e;
      if (f.Action != "upload") continue;
      const std::string& name = f.FileName;
      if (name.ends_with(".bzEmpty")) continue;
      // All three conditions must hold: a name ending in "/" that has data or a content type is
      // still reported.
      if (name.ends_with('/') && f.ContentLength == 0 && f.ContentType.empty()) continue;
      // With folder "a/", "a/b/c" gives "b/c" and "a//b" gives "b". The folder's own name leaves
      // "" and is skipped.
      std::string rel = name.starts_with(folder) ? name.substr(folder.size()) : name;
      if (rel.starts_with('/')) rel.erase(0, 1);
      if (rel.empty()) continue;
      if (Error e = fn(f, rel)) return e;
    }
    if (page->NextFileName.empty()) return {};
    if (Error e = markers.Next(page->NextFileName)) return e;
    start = std::move(page->NextFileName);
  }
}

Error b2Backend::List(const Context& ctx, std::string_view dir, bool recursive, const common::ListFunc& fn) {
  return Walk(ctx, dir, recursive, [&](const FileVersion&, const std::string& rel) { return fn(rel); });
}

Error b2Backend::StatList(const Context& ctx, std::string_view dir, bool recursive, const common::StatListFunc& fn) {
  return Walk(ctx, dir, recursive, [&](const FileVersion& f, const std::string& rel) {
    return fn(common::StatListInfo{rel, f.ContentLength, common::ListedTimeMillis(f.UploadTimestamp)});
  });
}

Result<int64_t> b2Backend::StorageSize(const Context& ctx, std::string_view dir) {
  return common::RecursiveStorageSize(ctx, *this, dir);
}

}  // namespace libquarn::storage::b2
