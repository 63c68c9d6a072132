// A toolkit item or widget that carries one value of its own: the Protected Item,
// Storage Vault and retention rows carry their ID this way.
#pragma once

#include <utility>

namespace pellory {

template <typename Base, typename Payload>
class Remora : public Base {
 public:
  template <typename... Args>
  explicit Remora(Payload value, Args&&... args) : Base(std::forward<Args>(args)...), payload_(std::move(value)) {}

  const Payload& payload() const { return payload_; }

 private:
  Payload payload_;
};

}  // namespace pellory
