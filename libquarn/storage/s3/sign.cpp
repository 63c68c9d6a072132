#include "libquarn/storage/s3/sign.h"

#include <algorithm>
#include <ctime>
#include <map>

#include "lib/encoding/base64/base64.h"
#include "libquarn/crypto/primitives.h"

namespace libquarn::storage::s3 {

namespace crypto = libquarn::crypto;

std::string UriEncode(std::string_view s, bool keepSlash) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || (keepSlash && c == '/')) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

namespace {

std::string Format(std::chrono::system_clock::time_point t, const char* fmt) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[64];
  size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
  return std::string(buf, n);
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// Leading and trailing blanks dropped, inner runs of blanks folded to one.
std::string TrimFold(std::string_view v) {
  std::string out;
  bool blank = false;
  for (char c : v) {
    if (c == ' ' || c == '\t') {
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

// Lower-case name -> values in the order sent, joined by ",".
std::map<std::string, std::string> CanonicalHeaders(const Pairs& headers) {
  std::map<std::string, std::string> m;
  for (const auto& [k, v] : headers) {
    auto [it, fresh] = m.try_emplace(Lower(k), TrimFold(v));
    if (!fresh) it->second += "," + TrimFold(v);
  }
  return m;
}

}  // namespace

std::string AmzDate(std::chrono::system_clock::time_point t) { return Format(t, "%Y%m%dT%H%M%SZ"); }
std::string HttpDate(std::chrono::system_clock::time_point t) { return Format(t, "%a, %d %b %Y %H:%M:%S +0000"); }

std::string CanonicalQueryV4(const Pairs& query) {
  std::vector<std::pair<std::string, std::string>> enc;
  enc.reserve(query.size());
  for (const auto& [k, v] : query) enc.emplace_back(UriEncode(k, false), UriEncode(v, false));
  std::sort(enc.begin(), enc.end());
  std::string out;
  for (const auto& [k, v] : enc) {
    if (!out.empty()) out += '&';
    out += k + "=" + v;
  }
  return out;
}

std::string SignedHeadersV4(const Pairs& headers) {
  std::string out;
  for (const auto& [k, v] : CanonicalHeaders(headers)) {
    if (!out.empty()) out += ';';
    out += k;
  }
  return out;
}

std::string CanonicalRequestV4(const SignInput& in) {
  std::string out = in.Method + "\n" + UriEncode(in.Path, true) + "\n" + CanonicalQueryV4(in.Query) + "\n";
  for (const auto& [k, v] : CanonicalHeaders(in.Headers)) out += k + ":" + v + "\n";
  out += "\n" + SignedHeadersV4(in.Headers) + "\n" + in.PayloadHash;
  return out;
}

std::string StringToSignV4(std::string_view canonicalRequest, std::string_view amzDate, std::string_view region,
                           std::string_view service) {
  std::string day(amzDate.substr(0, 8));
  return "AWS4-HMAC-SHA256\n" + std::string(amzDate) + "\n" + day + "/" + std::string(region) + "/" +
         std::string(service) + "/aws4_request\n" + crypto::HexEncode(crypto::Sha256(canonicalRequest));
}

std::string AuthorizationV4(const SignInput& in, std::string_view accessKey, std::string_view secretKey,
                            std::string_view amzDate, std::string_view region, std::string_view service) {
  std::string day(amzDate.substr(0, 8));
  std::string sts = StringToSignV4(CanonicalRequestV4(in), amzDate, region, service);
  std::string k = crypto::HmacSha256("AWS4" + std::string(secretKey), day);
  k = crypto::HmacSha256(k, region);
  k = crypto::HmacSha256(k, service);
  k = crypto::HmacSha256(k, "aws4_request");
  std::string sig = crypto::HexEncode(crypto::HmacSha256(k, sts));
  return "AWS4-HMAC-SHA256 Credential=" + std::string(accessKey) + "/" + day + "/" + std::string(region) + "/" +
         std::string(service) + "/aws4_request, SignedHeaders=" + SignedHeadersV4(in.Headers) + ", Signature=" + sig;
}

std::string SignatureV2(std::string_view secretKey, std::string_view stringToSign) {
  return lib::encoding::base64::EncodeToString(crypto::HmacSha1(secretKey, stringToSign));
}

std::string StringToSignV2(const SignInput& in, std::string_view resource) {
  auto h = CanonicalHeaders(in.Headers);
  auto get = [&](const char* name) {
    auto it = h.find(name);
    return it == h.end() ? std::string() : it->second;
  };
  // With an x-amz-date header the date line stays empty: that header is signed among
  // the x-amz- headers instead.
  const std::string date = h.contains("x-amz-date") ? std::string() : get("date");
  std::string out = in.Method + "\n" + get("content-md5") + "\n" + get("content-type") + "\n" + date + "\n";
  for (const auto& [k, v] : h) {
    if (k.starts_with("x-amz-")) out += k + ":" + v + "\n";
  }
  out += resource;
  return out;
}

}  // namespace libquarn::storage::s3
