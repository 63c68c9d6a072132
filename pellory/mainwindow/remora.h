// A toolkit item or widget that carries one value of its own beside what the toolkit
// keeps: the snapshot ID of a snapshot row, the identifier behind an import choice.
#pragma once

#include <utility>

namespace pellory {

template <typename Base, typename Payload>
class Remora : public Base {
 public:
  using Base::Base;
  Payload payload{};
};

}  // namespace pellory
