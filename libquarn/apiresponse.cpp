/*
 * Decodes a reply body into status and message and turns that pair into an error value or none;
 * the JSON methods hand the record itself to the JSON library.
 */
#include "libquarn/apiresponse.h"

namespace libquarn {

lib::Error QuarnAPIResponseMessage::InitFromJSON(std::string_view body) { return UnmarshalJSON(body); }

lib::Error QuarnAPIResponseMessage::ToError() const {
  // The status alone decides: a message beside 200 is ignored.
  if (Status == 200) return {};
  if (Message.empty()) return lib::errors::Errorf("Unknown error (%d)", Status);
  return lib::errors::Errorf("%s (%d)", Message, Status);
}

lib::Result<std::string> QuarnAPIResponseMessage::MarshalJSON() const { return lib::json::Marshal(*this); }
lib::Error QuarnAPIResponseMessage::UnmarshalJSON(std::string_view data) { return lib::json::Unmarshal(data, *this); }
void QuarnAPIResponseMessage::WriteJSON(lib::json::Writer& w) const { lib::json::Write(w, *this); }
void QuarnAPIResponseMessage::ReadJSON(lib::json::Reader& r) { lib::json::Read(r, *this); }

}  // namespace libquarn
