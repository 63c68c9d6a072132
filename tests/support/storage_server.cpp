/*
 * Answers bucket requests from plain files, so what a client stored can be inspected on disk. The
 * constructor registers a handler for each operation through one wrapper, which checks the bucket
 * headers, creates the bucket's folder and resolves the path header before the handler runs.
 * Handlers keep nothing between requests: what a later request sees comes from the folder tree
 * alone.
 */
#include "tests/support/storage_server.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "quarnd/comms/comms.h"

namespace tests::support {

namespace fs = std::filesystem;

namespace {

// The path inside the bucket, or nothing when it would leave it.
std::optional<fs::path> Inside(const fs::path& bucket, std::string_view path) {
  // Builds the path element by element. Empty and "." elements are dropped, so "/a//./b" gives
  // bucket/a/b and an empty path gives the bucket itself. Any ".." is refused, even in "a/../b",
  // which would end inside the bucket.
  fs::path out = bucket;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view el = path.substr(i, j - i);
    if (el == "..") return std::nullopt;
    if (!el.empty() && el != ".") out /= std::string(el);
    i = j + 1;
  }
  return out;
}

HttpReply Text(int status, std::string body) { return HttpReply{status, std::move(body), {}}; }

template <typename T>
HttpReply Json(const T& v) {
  // A value that cannot be marshalled turns into a 500 with the error's text.
  auto t = v.MarshalJSON();
  if (!t) return Text(500, t.error().Text());
  return Text(200, *t);
}

// Reads len bytes from off, or the rest of the file when len is zero or negative. A range past the
// end is cut, not refused: of 10 bytes, offset 8 with length 5 gives 2 bytes, and offset 20 gives
// an empty string. Having no value is kept for a file that cannot be opened or sized.
std::optional<std::string> ReadRange(const fs::path& p, uint64_t off, int64_t len) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return std::nullopt;
  std::error_code ec;
  uint64_t size = fs::file_size(p, ec);
  if (ec) return std::nullopt;
  if (off > size) off = size;
  uint64_t n = len > 0 ? std::min<uint64_t>(static_cast<uint64_t>(len), size - off) : size - off;
  std::string out(n, '\0');
  f.seekg(static_cast<std::streamoff>(off));
  f.read(out.data(), static_cast<std::streamsize>(n));
  // Should the file have shrunk since it was sized, this drops the zero bytes that the read did
  // not fill.
  out.resize(static_cast<size_t>(f.gcount()));
  return out;
}

}  // namespace

// The base is initialised first, so s.Http is read before s is moved from.
StorageServer::StorageServer(Settings s) : HttpServer(s.Http), s_(std::move(s)) {
  // Wraps a handler with the bucket check and the path look-up.
  using Fn = std::function<HttpReply(const HttpRequest&, const fs::path& bucket, const std::optional<fs::path>& path)>;
  // The wrapper does not reject a bad path itself but passes it on as an empty optional, so a
  // handler must test p before using it. Handlers that ignore the path, such as "flush", run
  // whatever that header holds.
  auto route = [this](std::string name, Fn fn) {
    Route("api/v1/bucket/" + name, [this, fn](const HttpRequest& r) -> HttpReply {
      std::string bucket = r.Header("X-Quarn-Bucket");
      // With no Bucket in the settings this check is off, the key is not looked at, and a client
      // may use any bucket name that passes the next test.
      if (!s_.Bucket.empty() && (bucket != s_.Bucket || r.Header("X-Quarn-BucketKey") != s_.BucketKey))
        return Text(403, "denied");
      // The name becomes one folder directly below the root, so names that would mean another
      // level are refused.
      if (bucket.empty() || bucket.find('/') != std::string::npos || bucket == "." || bucket == "..")
        return Text(400, "bad bucket");
      fs::path dir = BucketDir(bucket);
      std::error_code ec;
      // A bucket comes into being with its first request, whatever the operation, so listing a new
      // one finds an empty folder.
      fs::create_directories(dir, ec);
      auto p = Inside(dir, r.Header("X-Quarn-Path"));
      return fn(r, dir, p);
    });
  };

  route("checkauth", [](const HttpRequest&, const fs::path&, const std::optional<fs::path>&) {
    return Text(200, "{\"Status\":200,\"Message\":\"\"}");
  });
  route("get", [](const HttpRequest& r, const fs::path&, const std::optional<fs::path>& p) {
    if (!p) return Text(400, "bad path");
    // An empty or non-numeric header parses as 0, so a request without a range gets the whole
    // file.
    auto data = ReadRange(*p, std::strtoull(r.Header("X-Quarn-Offset").c_str(), nullptr, 10),
                          std::strtoll(r.Header("X-Quarn-Length").c_str(), nullptr, 10));
    if (!data) return Text(404, "not found");
    return Text(200, std::move(*data));
  });
  // The names come from the body, so each goes through Inside() here. The reply joins the parts in
  // request order, and one bad or missing file fails the whole request.
  route("multiget", [](const HttpRequest& r, const fs::path& dir, const std::optional<fs::path>&) {
    std::vector<quarnd::comms::MultiGetRequest> reqs;
    if (lib::Error e = lib::json::Unmarshal(r.Body, reqs)) return Text(400, e.Text());
    std::string out;
    for (const auto& q : reqs) {
      auto p = Inside(dir, q.Name);
      if (!p) return Text(400, "bad path");
      auto data = ReadRange(*p, q.Offset, q.Length);
      if (!data) return Text(404, "not found");
      uint64_t n = data->size();
      char len[8];
      // Each part is preceded by its length as 8 bytes, lowest byte first: 258 is sent as 2, 1 and
      // six zeros. It is the length actually read, which may be less than was asked for.
      for (int i = 0; i < 8; i++) len[i] = static_cast<char>((n >> (8 * i)) & 0xff);
      out.append(len, 8);
      out += *data;
    }
    return Text(200, std::move(out));
  });
  route("put", [](const HttpRequest& r, const fs::path&, const std::optional<fs::path>& p) {
    if (!p) return Text(400, "bad path");
    std::error_code ec;
    fs::create_directories(p->parent_path(), ec);
    // The body goes to a neighbouring file that is then renamed over the target, so a reader meets
    // the old content or the new, not a half-written file. The inner scope closes the stream
    // before the rename.
    fs::path tmp = p->string() + ".uploading";
    {
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      f.write(r.Body.data(), static_cast<std::streamsize>(r.Body.size()));
      if (!f) return Text(500, "write failed");
    }
    fs::rename(tmp, *p, ec);
    if (ec) return Text(500, ec.message());
    return Text(200, "{\"Status\":200,\"Message\":\"\"}");
  });
  route("stat", [](const HttpRequest&, const fs::path&, const std::optional<fs::path>& p) {
    if (!p) return Text(400, "bad path");
    std::error_code ec;
    // A folder counts as not found, as objects are regular files only.
    if (!fs::is_regular_file(*p, ec)) return Text(404, "not found");
    quarnd::comms::StatResponse s;
    s.Size = static_cast<int64_t>(fs::file_size(*p, ec));
    return Json(s);
  });
  route("test", [](const HttpRequest&, const fs::path&, const std::optional<fs::path>& p) {
    quarnd::comms::TestResponse t;
    t.Status = 200;
    std::error_code ec;
    // Unlike the other path handlers, this one answers a bad path with 200 and Exists false.
    t.Exists = p && fs::is_regular_file(*p, ec);
    return Json(t);
  });
  route("delete", [](const HttpRequest&, const fs::path&, const std::optional<fs::path>& p) {
    if (!p) return Text(400, "bad path");
    std::error_code ec;
    // remove() returns false both for a missing file and for a failed removal, so either gives
    // 404.
    if (!fs::remove(*p, ec)) return Text(404, "not found");
    return Text(200, "{\"Status\":200,\"Message\":\"\"}");
  });
  // Calls fn for regular files only. A folder that does not exist yields no calls, so listing a
  // prefix where nothing was stored gives an empty list and not an error.
  auto walk = [](const fs::path& dir, bool recursive, const std::function<void(const fs::path&)>& fn) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    if (recursive) {
      for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec)) {
        if (it->is_regular_file()) fn(it->path());
      }
    } else {
      for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) fn(it->path());
      }
    }
  };
  route("list", [walk](const HttpRequest& r, const fs::path&, const std::optional<fs::path>& p) {
    if (!p) return Text(400, "bad path");
    quarnd::comms::ListBucketContentsResponse l;
    // Set before the walk, as the callback pushes through it and an empty folder must still give a
    // list.
    l.Paths.emplace();
    walk(*p, r.Header("X-Quarn-Recurse") == "1",
         [&](const fs::path& f) { l.Paths->push_back(fs::relative(f, *p).generic_string()); });
    return Json(l);
  });
  route("statlist", [walk](const HttpRequest& r, const fs::path&, const std::optional<fs::path>& p) {
    if (!p) return Text(400, "bad path");
    quarnd::comms::StatListBucketContentsResponse l;
    l.Items.emplace();
    walk(*p, r.Header("X-Quarn-Recurse") == "1", [&](const fs::path& f) {
      std::error_code ec;
      l.Items->push_back({fs::relative(f, *p).generic_string(), static_cast<int64_t>(fs::file_size(f, ec))});
    });
    return Json(l);
  });
  route("totalsize", [walk](const HttpRequest&, const fs::path& dir, const std::optional<fs::path>&) {
    int64_t total = 0;
    walk(dir, true, [&](const fs::path& f) {
      std::error_code ec;
      total += static_cast<int64_t>(fs::file_size(f, ec));
    });
    return Text(200, std::to_string(total));
  });
  route("flush", [](const HttpRequest&, const fs::path& dir, const std::optional<fs::path>&) {
    std::error_code ec;
    // The bucket's folder goes too; the wrapper makes it again on the next request.
    fs::remove_all(dir, ec);
    return Text(200, "{\"Status\":200,\"Message\":\"\"}");
  });
}

}  // namespace tests::support
