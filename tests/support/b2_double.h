// An in-process double of the B2 native API (version 2) on the test HTTP server, for
// the B2 client and backend: account authorisation, bucket listing, uploads (single
// and large files in parts, each checked against its SHA-1), ranged downloads by name,
// file-name and file-version listings, hide markers and version deletion. It keeps
// every version of every file in memory, each stamped with the time it was made (in
// milliseconds, later than the one made before). Faults are scripted through the server's
// AddFault by endpoint ("b2api/v2/b2_list_file_names", "b2_upload_file", …) and by
// ExpireToken, which makes the current authorisation token answer 401
// "expired_auth_token" until the account authorises again.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/http_server.h"

namespace tests::support {

class B2Double : public HttpServer {
 public:
  static constexpr const char* kAccountID = "acc0123456789";
  static constexpr const char* kKey = "K001secretapplicationkey";

  struct Version {
    std::string FileID, Name, Action, ContentType, Data;
    int64_t Timestamp = 0;
  };

  B2Double();

  // "http://127.0.0.1:PORT" (no trailing "/"), the address to authorise at.
  std::string APIURL() const;
  void AddBucket(const std::string& name, const std::string& type = "allPrivate");
  // Every bucket's name and type ("allPrivate", "allPublic").
  std::map<std::string, std::string> Buckets() const;
  // Stores a version directly (an upload, a hide marker, a folder entry, an
  // unfinished large file), as another client would have made it.
  std::string Put(const std::string& bucket, const std::string& name, const std::string& data,
                  const std::string& action = "upload", const std::string& contentType = "application/octet-stream");
  // Every version of the name, newest first.
  std::vector<Version> Versions(const std::string& bucket, const std::string& name) const;
  // The latest finished upload of the name; "" with found false when there is none.
  std::string Content(const std::string& bucket, const std::string& name, bool* found = nullptr) const;
  size_t UnfinishedLargeFiles() const;
  // The names below prefix that have a finished upload (hidden ones too).
  std::set<std::string> Names(const std::string& bucket, const std::string& prefix) const;
  // Moves the times of the bucket's versions whose names start with prefix back.
  void Age(const std::string& bucket, const std::string& prefix, std::chrono::milliseconds by);
  // The token now in use answers 401 "expired_auth_token" from now on.
  void ExpireToken();
  int Authorizations() const;
  void SetPartSizes(int64_t recommended, int64_t minimum);

 private:
  struct Large {
    std::string Bucket, Name;
    std::map<int, std::string> Parts;
    std::map<int, std::string> Sha1s;
  };
  HttpReply Api(const std::string& op, const HttpRequest& r);
  bool TokenOK(const HttpRequest& r, HttpReply& fail) const;
  int64_t Stamp();  // under mu_

  mutable std::mutex mu_;
  std::map<std::string, std::string> buckets_;  // name -> id
  std::map<std::string, std::string> types_;    // name -> bucket type
  std::map<std::string, std::vector<Version>> files_;  // bucket id -> versions, unsorted
  std::map<std::string, Large> large_;  // file id -> parts
  std::string token_;
  std::vector<std::string> expired_;
  int64_t clock_ = 0;  // the last stamp given
  int64_t next_ = 1;
  int authorizations_ = 0;
  int64_t recommendedPart_ = 100 << 20, minimumPart_ = 5 << 20;
};

}  // namespace tests::support
