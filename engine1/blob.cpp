/*
 * Builds the text forms of blob types and blob handles, the latter containing the former.
 */
#include "engine1/blob.h"

#include "lib/fmt/sprintf.h"

namespace engine1 {

std::string BlobType::String() const { return lib::fmt::Sprintf("<BlobType %d>", value); }

std::string BlobHandle::String() const {
  return lib::fmt::Sprintf("<%s/%s>", Type.String(), ID.Str());
}

}  // namespace engine1
