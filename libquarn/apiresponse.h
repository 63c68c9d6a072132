// The envelope of the backup server's replies: a numeric status and a message. Replies
// with a payload carry their own members beside these two; records of such replies
// embed the envelope, so that "Status" and "Message" stand at their top level.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/errors/errors.h"
#include "lib/json/record.h"

namespace libquarn {

struct QuarnAPIResponseMessage {
  // 200 is success; 0 means the reply carried no status.
  int64_t Status = 0;
  std::string Message;

  static constexpr auto JsonMembers() {
    using namespace lib::json;
    using T = QuarnAPIResponseMessage;
    return Members(Member("Status", &T::Status), Member("Message", &T::Message));
  }
  bool operator==(const QuarnAPIResponseMessage&) const = default;

  // Decodes a whole reply body into the two fields; other members are skipped and
  // fields the body does not carry keep their values.
  lib::Error InitFromJSON(std::string_view body);
  // Null for status 200; else "%s (%d)" with the message, or "Unknown error (%d)".
  lib::Error ToError() const;

  lib::Result<std::string> MarshalJSON() const;
  lib::Error UnmarshalJSON(std::string_view data);
  void WriteJSON(lib::json::Writer& w) const;
  void ReadJSON(lib::json::Reader& r);
};

}  // namespace libquarn
