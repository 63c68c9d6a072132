/*
 * Plays the B2 storage service from maps in memory. A client authorizes first, and the token it
 * gets opens the JSON calls and uploads in Api and the downloads in the fallback. Every version of
 * a file sits in files_ under its bucket's ID, while large_ holds the parts of large files not yet
 * finished. Tests reach the same maps through the public methods. One counter, next_, numbers
 * buckets, files and tokens alike, and mu_ guards it all; it is not recursive, so code that holds
 * it must not call a method that locks.
 */
#include "tests/support/b2_double.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <set>

#include "lib/encoding/base64/base64.h"
#include "lib/json/value.h"
#include "libquarn/crypto/primitives.h"

namespace tests::support {

using lib::json::Value;

namespace {

// Lower case matters, as the result is compared as text with the digest a client sends. The
// unsigned char keeps bytes from 0x80 up from turning into negative indexes: 0xAF gives "af".
std::string Hex(std::string_view raw) {
  static const char* d = "0123456789abcdef";
  std::string o;
  for (unsigned char c : raw) {
    o += d[c >> 4];
    o += d[c & 15];
  }
  return o;
}

// "a%20b" becomes "a b". A plus sign stays a plus, and a percent sign with fewer than two
// characters after it is kept as it is.
std::string Unescape(std::string_view s) {
  std::string o;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '%' && i + 2 < s.size()) {
      o += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      o += s[i];
    }
  }
  return o;
}

HttpReply Json(int status, const Value& v) { return HttpReply{status, v.Encode(), {{"Content-Type", "application/json"}}}; }

HttpReply Err(int status, const std::string& code, const std::string& msg) {
  Value v = Value::MakeObject();
  v.Set("status", Value::Int(status));
  v.Set("code", Value::String(code));
  v.Set("message", Value::String(msg));
  return Json(status, v);
}

// A field that is absent or of another type reads as empty, so callers test for both with one
// check.
std::string Str(const Value& body, const char* key) {
  const Value* v = body.Find(key);
  return v && v->IsString() ? v->Text() : std::string();
}

int64_t Int(const Value& body, const char* key, int64_t def) {
  const Value* v = body.Find(key);
  if (!v || !v->IsNumber()) return def;
  auto n = v->AsInt64();
  return n ? *n : def;
}

// Also describes the folder entries of a listing, which have no ID or content type and so get null
// there. The digest is worked out from Data on each call and given only for uploads, since hides
// and unfinished files have no content.
Value FileJSON(const std::string& bucketID, const B2Double::Version& f) {
  Value v = Value::MakeObject();
  v.Set("accountId", Value::String(B2Double::kAccountID));
  v.Set("bucketId", Value::String(bucketID));
  v.Set("fileId", f.FileID.empty() ? Value() : Value::String(f.FileID));
  v.Set("fileName", Value::String(f.Name));
  v.Set("action", Value::String(f.Action));
  v.Set("contentLength", Value::Int(static_cast<int64_t>(f.Data.size())));
  v.Set("contentType", f.ContentType.empty() ? Value() : Value::String(f.ContentType));
  v.Set("contentSha1", f.Action == "upload" ? Value::String(Hex(libquarn::crypto::Sha1(f.Data))) : Value());
  v.Set("fileInfo", Value::MakeObject());
  v.Set("uploadTimestamp", Value::Int(f.Timestamp));
  return v;
}

}  // namespace

B2Double::B2Double() {
  Route("b2api/v2/b2_authorize_account", [this](const HttpRequest& r) {
    const std::string want =
        "Basic " + lib::encoding::base64::StdEncoding().EncodeToString(std::string(kAccountID) + ":" + kKey);
    if (r.Header("Authorization") != want) return Err(401, "unauthorized", "bad account or key");
    std::lock_guard<std::mutex> g(mu_);
    authorizations_++;
    // Each authorization replaces the token, so the one before is refused from here on even if it
    // was never expired.
    token_ = "tok-" + std::to_string(next_++);
    Value v = Value::MakeObject();
    v.Set("accountId", Value::String(kAccountID));
    v.Set("authorizationToken", Value::String(token_));
    // All three addresses lead back to this server, which is how downloads reach the fallback
    // below.
    v.Set("apiUrl", Value::String(APIURL()));
    v.Set("downloadUrl", Value::String(APIURL()));
    v.Set("recommendedPartSize", Value::Int(recommendedPart_));
    v.Set("absoluteMinimumPartSize", Value::Int(minimumPart_));
    v.Set("s3ApiUrl", Value::String(APIURL()));
    return Json(200, v);
  });
  for (const char* op : {"b2_list_buckets", "b2_create_bucket", "b2_get_upload_url", "b2_start_large_file", "b2_get_upload_part_url",
                         "b2_finish_large_file", "b2_cancel_large_file", "b2_list_file_names",
                         "b2_list_file_versions", "b2_hide_file", "b2_delete_file_version"}) {
    std::string o = op;
    Route(std::string("b2api/v2/") + op, [this, o](const HttpRequest& r) { return Api(o, r); });
  }
  // These are the paths that the upload URLs handed out by Api point to. Their names lack the b2_
  // prefix that the JSON calls have, and Api tells the two kinds apart by that.
  Route("b2_upload_file", [this](const HttpRequest& r) { return Api("upload_file", r); });
  Route("b2_upload_part", [this](const HttpRequest& r) { return Api("upload_part", r); });
  Fallback([this](const HttpRequest& r) -> HttpReply {
    if (!r.Endpoint.starts_with("file/")) return HttpReply{404, "no such endpoint", {}};
    HttpReply fail;
    if (!TokenOK(r, fail)) return fail;
    std::string rest = r.Endpoint.substr(5);
    // Only the first slash divides, since a file name may hold more, and decoding comes after the
    // split so that an encoded slash cannot move it: "file/bucket/a/b%20c" gives "bucket" and "a/b
    // c".
    size_t slash = rest.find('/');
    if (slash == std::string::npos) return Err(400, "bad_request", "no file name");
    const std::string bucket = Unescape(rest.substr(0, slash)), name = Unescape(rest.substr(slash + 1));
    bool found = false;
    std::string data = Content(bucket, name, &found);
    if (!found) return Err(404, "not_found", "file not present: " + name);
    std::string range = r.Header("Range");
    if (range.empty()) return HttpReply{200, data, {}};
    long long a = 0, b = 0;
    // Both ends must be given: "bytes=5-" yields one number and is refused.
    if (std::sscanf(range.c_str(), "bytes=%lld-%lld", &a, &b) != 2 || a > b)
      return Err(400, "bad_request", "bad range");
    // An empty file has no first byte, so even a range from 0 ends here.
    if (a >= static_cast<long long>(data.size())) return Err(416, "range_not_satisfiable", "past the end");
    // An end past the data is cut back: for 10 bytes, "bytes=5-99" returns 5 bytes as "bytes
    // 5-9/10".
    b = std::min<long long>(b, static_cast<long long>(data.size()) - 1);
    return HttpReply{206,
                     data.substr(static_cast<size_t>(a), static_cast<size_t>(b - a + 1)),
                     {{"Content-Range", "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" +
                                            std::to_string(data.size())}}};
  });
}

std::string B2Double::APIURL() const { return "http://127.0.0.1:" + std::to_string(Port()); }

// Takes any name and type, without the checks that b2_create_bucket makes.
void B2Double::AddBucket(const std::string& name, const std::string& type) {
  std::lock_guard<std::mutex> g(mu_);
  buckets_[name] = "bkt" + std::to_string(next_++);
  types_[name] = type;
}

std::map<std::string, std::string> B2Double::Buckets() const {
  std::lock_guard<std::mutex> g(mu_);
  return types_;
}

// Plants a version directly, with no token or checksum. The action may also be "hide" or "start",
// but a "start" made here has no entry in large_ and so cannot be finished. An unknown bucket
// throws from at().
std::string B2Double::Put(const std::string& bucket, const std::string& name, const std::string& data,
                          const std::string& action, const std::string& contentType) {
  std::lock_guard<std::mutex> g(mu_);
  Version v{"fid" + std::to_string(next_++), name, action, contentType, data, Stamp()};
  files_[buckets_.at(bucket)].push_back(v);
  return v.FileID;
}

// Gives strictly rising times, because the order of versions rests on them: with clock_ at 1000, a
// call at 1000 returns 1001 and one at 1500 returns 1500. The caller must hold mu_.
int64_t B2Double::Stamp() {
  const int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  clock_ = std::max(clock_ + 1, now);
  return clock_;
}

// Versions of one name share every prefix, so they move together and keep their order. clock_
// stays put, so later writes still get newer times.
void B2Double::Age(const std::string& bucket, const std::string& prefix, std::chrono::milliseconds by) {
  std::lock_guard<std::mutex> g(mu_);
  for (auto& v : files_[buckets_.at(bucket)]) {
    if (v.Name.starts_with(prefix)) v.Timestamp -= by.count();
  }
}

// A name counts if any upload of it remains, even when a later hide covers it; use Content to
// learn whether it can still be read.
std::set<std::string> B2Double::Names(const std::string& bucket, const std::string& prefix) const {
  std::lock_guard<std::mutex> g(mu_);
  std::set<std::string> out;
  auto f = files_.find(buckets_.at(bucket));
  if (f == files_.end()) return out;
  for (const auto& v : f->second) {
    if (v.Action == "upload" && v.Name.starts_with(prefix)) out.insert(v.Name);
  }
  return out;
}

// Returns copies, newest first, so the caller can use them without the lock. An unknown bucket
// gives an empty list here, where Names throws.
std::vector<B2Double::Version> B2Double::Versions(const std::string& bucket, const std::string& name) const {
  std::lock_guard<std::mutex> g(mu_);
  std::vector<Version> out;
  auto b = buckets_.find(bucket);
  if (b == buckets_.end()) return out;
  auto f = files_.find(b->second);
  if (f == files_.end()) return out;
  for (const auto& v : f->second) {
    if (v.Name == name) out.push_back(v);
  }
  std::sort(out.begin(), out.end(), [](const Version& x, const Version& y) { return x.Timestamp > y.Timestamp; });
  return out;
}

// Takes no lock of its own, since Versions does. found is what tells an empty file from a missing
// one, as both return an empty string, and it may be null.
std::string B2Double::Content(const std::string& bucket, const std::string& name, bool* found) const {
  auto vs = Versions(bucket, name);
  // The latest upload or hide decides; unfinished large files do not count.
  for (const auto& v : vs) {
    if (v.Action == "start") continue;
    if (v.Action == "upload") {
      if (found) *found = true;
      return v.Data;
    }
    break;
  }
  if (found) *found = false;
  return {};
}

size_t B2Double::UnfinishedLargeFiles() const {
  std::lock_guard<std::mutex> g(mu_);
  return large_.size();
}

// Only the account token itself goes on the list. Upload tokens made from it still pass until the
// next authorization replaces token_.
void B2Double::ExpireToken() {
  std::lock_guard<std::mutex> g(mu_);
  expired_.push_back(token_);
}

int B2Double::Authorizations() const {
  std::lock_guard<std::mutex> g(mu_);
  return authorizations_;
}

void B2Double::SetPartSizes(int64_t recommended, int64_t minimum) {
  std::lock_guard<std::mutex> g(mu_);
  recommendedPart_ = recommended;
  minimumPart_ = minimum;
}

// Locks mu_ itself, so it must run before the caller takes the lock. fail is filled only when the
// result is false.
bool B2Double::TokenOK(const HttpRequest& r, HttpReply& fail) const {
  std::lock_guard<std::mutex> g(mu_);
  const std::string t = r.Header("Authorization");
  // This test goes first because an expired token may still equal token_, and the client must be
  // told that it expired rather than that it is invalid.
  if (std::find(expired_.begin(), expired_.end(), t) != expired_.end()) {
    fail = Err(401, "expired_auth_token", "Authorization token has expired");
    return false;
  }
  // Upload addresses carry tokens of their own, made from the account's.
  if (t.empty() || (t != token_ && !t.starts_with(token_ + "-up"))) {
    fail = Err(401, "bad_auth_token", "Invalid authorization token");
    return false;
  }
  return true;
}

HttpReply B2Double::Api(const std::string& op, const HttpRequest& r) {
  HttpReply fail;
  if (!TokenOK(r, fail)) return fail;
  const bool isUpload = op == "upload_file" || op == "upload_part";
  Value body;
  // Uploads carry the raw bytes of the file, so only the other calls have JSON to parse.
  if (!isUpload) {
    auto parsed = Value::Parse(r.Body);
    if (!parsed || !parsed->IsObject()) return Err(400, "bad_request", "body is not a JSON object");
    body = std::move(*parsed);
  }
  // Held to the end of the call, so its checks and changes are one step to other requests. Nothing
  // below may call Put, Versions, Content or TokenOK.
  std::lock_guard<std::mutex> g(mu_);
  auto bucketByID = [&](const std::string& id) -> std::string {
    for (const auto& [n, i] : buckets_) {
      if (i == id) return n;
    }
    return {};
  };

  if (op == "b2_list_buckets") {
    if (Str(body, "accountId") != kAccountID) return Err(401, "unauthorized", "wrong account");
    Value list = Value::MakeArray();
    for (const auto& [n, id] : buckets_) {
      // Without a bucketName the list holds every bucket; with one, at most that bucket.
      if (!Str(body, "bucketName").empty() && Str(body, "bucketName") != n) continue;
      Value b = Value::MakeObject();
      b.Set("accountId", Value::String(kAccountID));
      b.Set("bucketId", Value::String(id));
      b.Set("bucketName", Value::String(n));
      b.Set("bucketType", Value::String(types_[n]));
      list.Append(std::move(b));
    }
    Value v = Value::MakeObject();
    v.Set("buckets", std::move(list));
    return Json(200, v);
  }
  if (op == "b2_create_bucket") {
    if (Str(body, "accountId") != kAccountID) return Err(401, "unauthorized", "wrong account");
    const std::string name = Str(body, "bucketName"), type = Str(body, "bucketType");
    if (type != "allPrivate" && type != "allPublic") return Err(400, "bad_request", "bad bucketType");
    bool ok = name.size() >= 6 && name.size() <= 50 && !name.starts_with('-');
    // isalnum is undefined for negative values, hence the unsigned char.
    for (unsigned char c : name) ok = ok && (std::isalnum(c) || c == '-');
    if (!ok) return Err(400, "bad_request", "Invalid bucketName: " + name);
    if (buckets_.contains(name)) return Err(400, "duplicate_bucket_name", "Bucket name is already in use.");
    const std::string id = "bkt" + std::to_string(next_++);
    buckets_[name] = id;
    types_[name] = type;
    Value b = Value::MakeObject();
    b.Set("accountId", Value::String(kAccountID));
    b.Set("bucketId", Value::String(id));
    b.Set("bucketName", Value::String(name));
    b.Set("bucketType", Value::String(type));
    return Json(200, b);
  }
  if (op == "b2_get_upload_url" || op == "b2_get_upload_part_url") {
    const bool part = op == "b2_get_upload_part_url";
    const std::string id = part ? Str(body, "fileId") : Str(body, "bucketId");
    // The ID names an unfinished large file for parts and a bucket for whole files, so each is
    // looked up in its own map.
    if (part ? !large_.contains(id) : bucketByID(id).empty()) return Err(400, "bad_request", "unknown ID");
    Value v = Value::MakeObject();
    v.Set(part ? "fileId" : "bucketId", Value::String(id));
    // The ID travels in the URL, since an upload has no JSON body to carry it.
    v.Set("uploadUrl", Value::String(APIURL() + (part ? "/b2_upload_part?file=" : "/b2_upload_file?bucket=") + id));
    // The suffix marks an upload token, such as "tok-3-up7". TokenOK looks for "tok-3-up" and so
    // does not take a token of "tok-30" for one of "tok-3".
    v.Set("authorizationToken", Value::String(token_ + "-up" + std::to_string(next_++)));
    return Json(200, v);
  }
  if (isUpload) {
    // Takes back the ID put into the upload URL: "/b2_upload_file?bucket=bkt1" gives "bkt1".
    const std::string id = r.Target.substr(r.Target.find('=') + 1);
    const std::string sha = r.Header("X-Bz-Content-Sha1");
    // Checked before anything is stored, so a damaged upload leaves no trace.
    if (sha != Hex(libquarn::crypto::Sha1(r.Body))) return Err(400, "bad_request", "checksum did not match data");
    if (std::to_string(r.Body.size()) != r.Header("Content-Length") && !r.Header("Content-Length").empty())
      return Err(400, "bad_request", "length");
    if (op == "upload_part") {
      auto l = large_.find(id);
      if (l == large_.end()) return Err(400, "bad_request", "no such large file");
      int n = std::atoi(r.Header("X-Bz-Part-Number").c_str());
      if (n < 1 || n > 10000) return Err(400, "bad_request", "part number");
      // Keyed by number, so parts may arrive in any order and one sent again replaces the first.
      l->second.Parts[n] = r.Body;
      l->second.Sha1s[n] = sha;
      Value v = Value::MakeObject();
      v.Set("fileId", Value::String(id));
      v.Set("partNumber", Value::Int(n));
      v.Set("contentLength", Value::Int(static_cast<int64_t>(r.Body.size())));
      v.Set("contentSha1", Value::String(sha));
      return Json(200, v);
    }
    if (bucketByID(id).empty()) return Err(400, "bad_request", "no such bucket");
    const std::string name = Unescape(r.Header("X-Bz-File-Name"));
    if (name.empty()) return Err(400, "bad_request", "no file name");
    Version f{"fid" + std::to_string(next_++), name, "upload", r.Header("Content-Type"), r.Body, Stamp()};
    // An upload under a name already in use adds a version and leaves the older ones in place.
    files_[id].push_back(f);
    return Json(200, FileJSON(id, f));
  }
  if (op == "b2_start_large_file") {
    const std::string id = Str(body, "bucketId");
    if (bucketByID(id).empty()) return Err(400, "bad_request", "no such bucket");
    // A large file lives in two places under one ID: this empty version, which listings show, and
    // the entry in large_ that collects its parts. Finish, cancel and delete must keep both in
    // step.
    Version f{"fid" + std::to_string(next_++), Str(body, "fileName"), "start", Str(body, "contentType"), "", Stamp()};
    files_[id].push_back(f);
    large_[f.FileID] = Large{id, f.Name, {}, {}};
    return Json(200, FileJSON(id, f));
  }
  if (op == "b2_finish_large_file" || op == "b2_cancel_large_file") {
    const std::string fid = Str(body, "fileId");
    auto l = large_.find(fid);
    if (l == large_.end()) return Err(400, "bad_request", "no such large file");
    auto& versions = files_[l->second.Bucket];
    auto v = std::find_if(versions.begin(), versions.end(), [&](const Version& x) { return x.FileID == fid; });
    if (op == "b2_cancel_large_file") {
      // The reply is built before the erases, as it reads fields of the entry that l points to.
      Value out = Value::MakeObject();
      out.Set("fileId", Value::String(fid));
      out.Set("fileName", Value::String(l->second.Name));
      out.Set("bucketId", Value::String(l->second.Bucket));
      out.Set("accountId", Value::String(kAccountID));
      if (v != versions.end()) versions.erase(v);
      large_.erase(l);
      return Json(200, out);
    }
    // The client must list as many digests as there are parts stored, and at least two.
    const Value* shas = body.Find("partSha1Array");
    if (!shas || !shas->IsArray() || shas->AsArray().size() != l->second.Parts.size() || l->second.Parts.size() < 2)
      return Err(400, "bad_request", "part list does not match the parts");
    // The parts are joined aside and the version changes only after all of them pass, so a refused
    // finish can be tried again.
    std::string data;
    int n = 1;
    for (const auto& s : shas->AsArray()) {
      // Counting from 1 demands part numbers without gaps: with parts 1 and 3 and two digests, n =
      // 2 is not found and the call fails.
      if (!l->second.Sha1s.contains(n) || l->second.Sha1s[n] != s.Text())
        return Err(400, "bad_request", "part checksum mismatch");
      // The last part may be smaller than the minimum; only those before it are measured.
      if (n < static_cast<int>(l->second.Parts.size()) && static_cast<int64_t>(l->second.Parts[n].size()) < minimumPart_)
        return Err(400, "bad_request", "part too small");
      data += l->second.Parts[n++];
    }
    // The version keeps the ID and time of its start, so an upload of the same name made in
    // between counts as newer.
    v->Action = "upload";
    v->Data = std::move(data);
    const Version done = *v;
    // Copied out first, because the erase ends the life of what l points to.
    const std::string bid = l->second.Bucket;
    large_.erase(l);
    return Json(200, FileJSON(bid, done));
  }
  const std::string bucketID = Str(body, "bucketId");
  if (op == "b2_hide_file") {
    if (bucketByID(bucketID).empty()) return Err(400, "bad_request", "no such bucket");
    // A hide is a version of its own on top of the older ones, so deleting it brings the last
    // upload back.
    Version f{"fid" + std::to_string(next_++), Str(body, "fileName"), "hide", "", "", Stamp()};
    files_[bucketID].push_back(f);
    return Json(200, FileJSON(bucketID, f));
  }
  if (op == "b2_delete_file_version") {
    const std::string fid = Str(body, "fileId"), name = Str(body, "fileName");
    // The request is matched by file ID and name alone, so every bucket is searched.
    for (auto& [bid, versions] : files_) {
      auto v = std::find_if(versions.begin(), versions.end(),
                            [&](const Version& x) { return x.FileID == fid && x.Name == name; });
      if (v == versions.end()) continue;
      versions.erase(v);
      // Deleting the version of an unfinished large file drops its parts too; for other IDs this
      // does nothing.
      large_.erase(fid);
      Value out = Value::MakeObject();
      out.Set("fileId", Value::String(fid));
      out.Set("fileName", Value::String(name));
      return Json(200, out);
    }
    return Err(400, "file_not_present", "File not present: " + name);
  }
  if (op == "b2_list_file_names" || op == "b2_list_file_versions") {
    if (bucketByID(bucketID).empty()) return Err(400, "bad_request", "no such bucket");
    const bool versionsToo = op == "b2_list_file_versions";
    const std::string prefix = Str(body, "prefix"), delim = Str(body, "delimiter");
    const std::string startName = Str(body, "startFileName"), startID = Str(body, "startFileId");
    const int64_t max = Int(body, "maxFileCount", 100);
    if (max < 1 || max > 10000) return Err(400, "bad_request", "maxFileCount out of range");
    std::vector<Version> all = files_[bucketID];
    // Names in byte order, and the newest version first within a name. The folder grouping, the
    // choice of the latest version and the resume by ID below all depend on this order.
    std::sort(all.begin(), all.end(), [](const Version& x, const Version& y) {
      return x.Name != y.Name ? x.Name < y.Name : x.Timestamp > y.Timestamp;
    });
    std::vector<Version> entries;
    std::string lastName, lastFolder;
    bool started = startID.empty();
    for (const auto& v : all) {
      if (!v.Name.starts_with(prefix) || v.Name < startName) continue;
      if (versionsToo && !started) {
        // Resumes at the given version itself: if "a" has fid3, fid2 and fid1, a startFileId of
        // fid2 begins with fid2. A later name starts the list too, so an ID deleted since then
        // skips only the versions of startName.
        if (v.Name == startName && v.FileID != startID) continue;
        started = true;
      }
      if (!delim.empty()) {
        // The search begins after the prefix, so a delimiter inside the prefix does not count:
        // with prefix "a/" and delimiter "/", "a/b/c" folds into "a/b/".
        size_t d = v.Name.find(delim, prefix.size());
        if (d != std::string::npos) {
          std::string folder = v.Name.substr(0, d + delim.size());
          // Names in one folder are neighbours after the sort, so comparing with the last folder
          // is enough to list it once.
          if (folder != lastFolder) entries.push_back(Version{"", folder, "folder", "", "", 0});
          lastFolder = folder;
          continue;
        }
      }
      if (versionsToo) {
        entries.push_back(v);
        continue;
      }
      if (v.Name == lastName) continue;  // only the latest version counts
      // Noted before the action is looked at, so when the newest version is a hide, the older
      // uploads are skipped and the name stays out.
      lastName = v.Name;
      if (v.Action == "upload") {
        entries.push_back(v);
      } else if (v.Action == "start") {
        // An unfinished large file hides nothing: an older upload still shows.
        lastName.clear();
      }
    }
    Value files = Value::MakeArray();
    Value out = Value::MakeObject();
    for (size_t i = 0; i < entries.size(); i++) {
      // Reached only when one more entry exists: with max 2 and three entries, two are returned
      // and the third is named as the next start. Exactly max entries leave no next name.
      if (static_cast<int64_t>(i) == max) {
        out.Set("nextFileName", Value::String(entries[i].Name));
        if (versionsToo) out.Set("nextFileId", Value::String(entries[i].FileID));
        break;
      }
      files.Append(FileJSON(bucketID, entries[i]));
    }
    // A null name tells the client that the listing is complete.
    if (!out.Find("nextFileName")) out.Set("nextFileName", Value());
    out.Set("files", std::move(files));
    return Json(200, out);
  }
  return Err(400, "bad_request", "unknown call");
}

}  // namespace tests::support
