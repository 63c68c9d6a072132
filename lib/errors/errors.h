// Error values: immutable, shared, optionally wrapping a cause. A null Error means
// success. Operations that yield a value return Result<T>.
#pragma once

#include <concepts>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "lib/fmt/sprintf.h"

namespace lib::errors {

class Error;

// The behaviour of one kind of error. Kinds derive from it; the concrete C++ type is
// the kind that As() looks for.
class ErrorBase : public std::enable_shared_from_this<ErrorBase> {
 public:
  virtual ~ErrorBase() = default;
  virtual std::string Text() const = 0;
  virtual Error Unwrap() const;
  // A kind's own Is test (for kinds that match more than themselves).
  virtual bool IsHook(const Error& target) const;
  // Value equality for kinds that are plain values (an OS error code compares by its
  // number). Identity is checked before this.
  virtual bool SameValue(const ErrorBase& other) const;
};

class [[nodiscard]] Error {
 public:
  Error() = default;
  Error(std::nullptr_t) {}
  explicit Error(std::shared_ptr<const ErrorBase> p) : p_(std::move(p)) {}

  explicit operator bool() const { return p_ != nullptr; }
  bool IsNull() const { return p_ == nullptr; }
  // The text; "<nil>" for a null error (as %v prints it).
  std::string Text() const;
  Error Unwrap() const;
  const ErrorBase* Get() const { return p_.get(); }
  const std::shared_ptr<const ErrorBase>& Ptr() const { return p_; }
  // Identity: the same object (or both null).
  bool operator==(const Error& o) const { return p_ == o.p_; }
  // Explicitly discard an error that is deliberately ignored.
  void Ignore() const {}

 private:
  std::shared_ptr<const ErrorBase> p_;
};

// A value or the error that stands in its place. A dropped Result is a dropped error,
// so the compiler names every call that drops one; one that is dropped on purpose says
// so with Ignore().
template <typename T>
class [[nodiscard]] Result : public std::expected<T, Error> {
  using Base = std::expected<T, Error>;

 public:
  using Base::Base;
  using Base::operator=;
  Result() = default;
  Result(const Base& b) : Base(b) {}
  Result(Base&& b) : Base(std::move(b)) {}
  // Results compare as the expected values they are. The standard comparisons take a
  // derived class for a value to compare with, so each form is given here on Result.
  template <std::same_as<Result> A, std::same_as<Result> B>
  friend bool operator==(const A& a, const B& b) {
    return static_cast<const Base&>(a) == static_cast<const Base&>(b);
  }
  template <typename G>
  friend bool operator==(const Result& a, const std::unexpected<G>& e) {
    return static_cast<const Base&>(a) == e;
  }
  template <typename U>
    requires(!std::derived_from<U, Base> && !std::same_as<U, std::unexpected<Error>>)
  friend bool operator==(const Result& a, const U& v) {
    return static_cast<const Base&>(a) == v;
  }
  // Explicitly discard a result whose value and error are deliberately not wanted.
  void Ignore() const {}
};

// Returned by functions of Result<T> type on failure: `return Fail(err);`.
inline std::unexpected<Error> Fail(Error e) { return std::unexpected<Error>(std::move(e)); }

Error New(std::string text);

template <typename... Args>
Error Errorf(std::string_view format, const Args&... args) {
  return New(lib::fmt::Sprintf(format, args...));
}

Error Wrap(Error cause, std::string message);

template <typename... Args>
Error Wrapf(Error cause, std::string_view format, const Args&... args) {
  std::string msg = lib::fmt::Sprintf(format, args...);
  return Wrap(std::move(cause), std::move(msg));
}

// An ordered list of (search, replacement) pairs applied in one left-to-right pass.
using Replacer = std::vector<std::pair<std::string, std::string>>;
std::string ApplyReplacer(const Replacer& r, std::string_view text);
Error Filter(Error cause, Replacer replacer);

bool Is(const Error& err, const Error& target);

// Finds the first error in the chain of kind T (a class derived from ErrorBase, or an
// interface class that some kinds also derive from). Returns null when none.
template <typename T>
const T* As(const Error& err) {
  static_assert(std::is_class_v<T>, "As needs a class type");
  for (Error e = err; e; e = e.Unwrap()) {
    if (auto* p = dynamic_cast<const T*>(e.Get())) return p;
  }
  return nullptr;
}

// As, storing the shared error itself: out receives the matching link of the chain.
template <typename T>
bool AsError(const Error& err, Error& out) {
  for (Error e = err; e; e = e.Unwrap()) {
    if (dynamic_cast<const T*>(e.Get())) {
      out = e;
      return true;
    }
  }
  return false;
}

// Built-in kinds.
class PlainError : public ErrorBase {
 public:
  explicit PlainError(std::string t) : text_(std::move(t)) {}
  std::string Text() const override { return text_; }

 private:
  std::string text_;
};

class WrappedError : public ErrorBase {
 public:
  WrappedError(Error cause, std::string msg) : cause_(std::move(cause)), msg_(std::move(msg)) {}
  std::string Text() const override;
  Error Unwrap() const override { return cause_; }
  const std::string& Message() const { return msg_; }

 private:
  Error cause_;
  std::string msg_;
};

class FilteredError : public ErrorBase {
 public:
  FilteredError(Error cause, Replacer r) : cause_(std::move(cause)), filter_(std::move(r)) {}
  std::string Text() const override;
  Error Unwrap() const override { return cause_; }

 private:
  Error cause_;
  Replacer filter_;
};

// An operating-system error number (errno). Compares by value; its text is the
// system's text for the number.
class ErrnoError : public ErrorBase {
 public:
  explicit ErrnoError(int code) : code_(code) {}
  std::string Text() const override;
  bool SameValue(const ErrorBase& other) const override;
  int Code() const { return code_; }

 private:
  int code_;
};
Error FromErrno(int code);
// Wraps errno as "op path: text".
Error PathError(std::string_view op, std::string_view path, int code);

// Several failures as one error: "1 error: " and the one text, or "%d errors: " and the
// texts joined by "; ", in order. Is looks through every member.
class CombinedError : public ErrorBase {
 public:
  explicit CombinedError(std::vector<Error> errs) : errs_(std::move(errs)) {}
  std::string Text() const override;
  bool IsHook(const Error& target) const override;
  const std::vector<Error>& Errors() const { return errs_; }

 private:
  std::vector<Error> errs_;
};
// Null errors are dropped; null when none is left.
Error Combine(std::vector<Error> errs);

// Makes an error of kind T (T derives from ErrorBase).
template <typename T, typename... A>
Error Make(A&&... a) {
  return Error(std::make_shared<const T>(std::forward<A>(a)...));
}

}  // namespace lib::errors

namespace lib {
using errors::Error;
using errors::Result;
using errors::Fail;
}  // namespace lib
