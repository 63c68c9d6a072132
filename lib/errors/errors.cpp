/*
 * Implements the error kinds and the walks along their chains of causes. An Error forwards to a
 * shared object, or acts as success when it has none; the kinds with a cause build their text from
 * it when asked. Is follows Unwrap from link to link and also asks IsHook at each, which is how it
 * gets into a combined error, whose members are not reachable by Unwrap.
 */
#include "lib/errors/errors.h"

#include <cstring>

namespace lib::errors {

Error ErrorBase::Unwrap() const { return {}; }
bool ErrorBase::IsHook(const Error&) const { return false; }
// With these defaults a kind has no cause and matches by identity alone.
bool ErrorBase::SameValue(const ErrorBase&) const { return false; }

std::string Error::Text() const { return p_ ? p_->Text() : std::string("<nil>"); }
Error Error::Unwrap() const { return p_ ? p_->Unwrap() : Error(); }

Error New(std::string text) { return Make<PlainError>(std::move(text)); }

Error Wrap(Error cause, std::string message) {
  // Null stays null, so a caller can wrap a result without first testing it.
  if (!cause) return {};
  return Make<WrappedError>(std::move(cause), std::move(message));
}

std::string WrappedError::Text() const { return msg_ + ": " + cause_.Text(); }

std::string ApplyReplacer(const Replacer& r, std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const std::pair<std::string, std::string>* hit = nullptr;
    for (const auto& p : r) {
      // An empty search text would match without advancing i, and the loop would never end.
      // Replacements go straight to the output and are not searched again.
      if (!p.first.empty() && text.compare(i, p.first.size(), p.first) == 0) {
        hit = &p;
        break;
      }
    }
    if (hit) {
      out += hit->second;
      i += hit->first.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Only the text is filtered; the cause that Unwrap returns keeps its own.
std::string FilteredError::Text() const { return ApplyReplacer(filter_, cause_.Text()); }

Error Filter(Error cause, Replacer replacer) {
  return Make<FilteredError>(std::move(cause), std::move(replacer));
}

bool Is(const Error& err, const Error& target) {
  if (!target) return !err;
  for (Error e = err; e; e = e.Unwrap()) {
    if (e == target) return true;
    // The types must be equal before SameValue is asked, so a kind compares only with its own
    // kind.
    if (typeid(*e.Get()) == typeid(*target.Get()) && e.Get()->SameValue(*target.Get())) return true;
    if (e.Get()->IsHook(target)) return true;
  }
  return false;
}

std::string CombinedError::Text() const {
  std::string out = errs_.size() == 1 ? std::string("1 error: ") : std::to_string(errs_.size()) + " errors: ";
  for (size_t i = 0; i < errs_.size(); i++) {
    if (i > 0) out += "; ";
    out += errs_[i].Text();
  }
  return out;
}

bool CombinedError::IsHook(const Error& target) const {
  for (const Error& e : errs_) {
    if (Is(e, target)) return true;
  }
  return false;
}

Error Combine(std::vector<Error> errs) {
  // Nulls go first, so that the empty test and the count in the text see real failures only.
  std::erase_if(errs, [](const Error& e) { return !e; });
  if (errs.empty()) return {};
  return Make<CombinedError>(std::move(errs));
}

std::string ErrnoError::Text() const {
  char buf[256];
  // The returned pointer is used because the GNU form may return a fixed string and leave buf
  // untouched.
  return std::string(strerror_r(code_, buf, sizeof buf));
}

bool ErrnoError::SameValue(const ErrorBase& other) const {
  auto* o = dynamic_cast<const ErrnoError*>(&other);
  return o && o->code_ == code_;
}

Error FromErrno(int code) { return Make<ErrnoError>(code); }

Error PathError(std::string_view op, std::string_view path, int code) {
  return Wrap(FromErrno(code), std::string(op) + " " + std::string(path));
}

}  // namespace lib::errors
