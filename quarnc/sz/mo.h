// GNU gettext binary catalogues ("MO" files).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/errors/errors.h"

namespace quarnc::sz {

class MoCatalogue {
 public:
  // Parses a little-endian catalogue (magic 0x950412de, revision 0). The catalogue keeps
  // its bytes; lookups return views into them.
  static lib::Result<MoCatalogue> Parse(std::string bytes);

  // The first (singular) translation of the message id, or nothing when the catalogue
  // has no entry or an empty one.
  const std::string_view* Find(std::string_view id) const;
  size_t size() const { return entries_.size(); }

  MoCatalogue(MoCatalogue&&) = default;
  MoCatalogue& operator=(MoCatalogue&&) = default;

 private:
  MoCatalogue() = default;
  std::unique_ptr<std::string> bytes_;  // stable address for the views
  std::unordered_map<std::string_view, std::string_view> entries_;
};

}  // namespace quarnc::sz
