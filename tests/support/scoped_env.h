// One environment variable set (or removed) for the life of the object, then put back
// as it was: for tests that point a client at a private CA or a test address.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tests::support {

class ScopedEnv {
 public:
  // value null: the variable is removed for the object's life.
  ScopedEnv(std::string name, const std::string* value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    Set(value ? std::optional<std::string>(*value) : std::nullopt);
  }
  ~ScopedEnv() { Set(saved_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const std::optional<std::string>& v) {
    if (v) {
      ::setenv(name_.c_str(), v->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace tests::support
