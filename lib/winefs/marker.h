// The extended attribute that marks a file as encrypted by the raw-EFS stand-in.
#pragma once

namespace lib::winefs {

inline constexpr const char* kMarkerAttribute = "user.quarn.efs";

}  // namespace lib::winefs
