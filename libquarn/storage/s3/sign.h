// Request signing of the S3 protocol: Signature Version 4 (canonical request, string
// to sign, authorisation header) and the older Signature Version 2, with the URI
// encoding both rely on. Pure functions of their inputs, so they can be checked
// against published vectors.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace libquarn::storage::s3 {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Percent-encoding of every byte outside A-Z a-z 0-9 - . _ ~ (upper-case hex); "/" is
// kept when keepSlash is set (object keys in a path).
std::string UriEncode(std::string_view s, bool keepSlash);

// The hex SHA-256 of an empty payload.
inline constexpr const char* kEmptyPayloadHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
inline constexpr const char* kUnsignedPayload = "UNSIGNED-PAYLOAD";

struct SignInput {
  std::string Method;
  std::string Path;  // not encoded, begins with "/"
  Pairs Query;       // not encoded, in any order
  Pairs Headers;     // as sent, the host among them; every one is signed
  std::string PayloadHash;
};

// "20130524T000000Z" and "20130524".
std::string AmzDate(std::chrono::system_clock::time_point t);
// "Tue, 27 Mar 2007 19:36:42 +0000".
std::string HttpDate(std::chrono::system_clock::time_point t);

std::string CanonicalQueryV4(const Pairs& query);
std::string CanonicalRequestV4(const SignInput& in);
// The lower-case names of the headers that are signed, ";"-joined.
std::string SignedHeadersV4(const Pairs& headers);
std::string StringToSignV4(std::string_view canonicalRequest, std::string_view amzDate, std::string_view region,
                           std::string_view service);
std::string AuthorizationV4(const SignInput& in, std::string_view accessKey, std::string_view secretKey,
                            std::string_view amzDate, std::string_view region, std::string_view service);

// The Signature Version 2 signature of a string to sign: base64 of its HMAC-SHA1.
std::string SignatureV2(std::string_view secretKey, std::string_view stringToSign);
// Method, Content-MD5, Content-Type, Date (empty when x-amz-date is sent), the x-amz-
// headers and the resource
// ("/bucket/key" with its sub-resource, such as "?location"), one a line.
std::string StringToSignV2(const SignInput& in, std::string_view resource);

}  // namespace libquarn::storage::s3
