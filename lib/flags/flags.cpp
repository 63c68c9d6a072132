/*
 * Turns a list of argument strings into typed variables. The typed declarations store the default
 * in the target, wrap the target in a Value and enter it in formal_; Parse then loops over
 * ParseOne, which takes arguments off the front of args_ and hands the text to Value::Set. Flags
 * that were given are noted in actual_, whose pointers lead into formal_. Parse failures other
 * than a help request run through Failf, which prints the line and then the usage. Flags must be
 * declared before Parse. The mutex guards just the process-wide usage function and argument list,
 * not a FlagSet.
 */
#include "lib/flags/flags.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "lib/fmt/sprintf.h"
#include "lib/sync/thread_safety.h"

namespace lib::flags {

using lib::errors::New;

// The static local is built on the first call and is the same object afterwards, so it can be used
// while other units are still initialising, and callers can match it with lib::errors::Is.
const Error& ErrHelp() {
  static const Error e = New("flag: help requested");
  return e;
}
const Error& ErrParse() {
  static const Error e = New("parse error");
  return e;
}
const Error& ErrRange() {
  static const Error e = New("value out of range");
  return e;
}

// Matches twelve exact spellings; mixed case such as "tRUE", and the empty text, give ErrParse.
lib::Result<bool> ParseBool(std::string_view s) {
  if (s == "1" || s == "t" || s == "T" || s == "true" || s == "TRUE" || s == "True") return true;
  if (s == "0" || s == "f" || s == "F" || s == "false" || s == "FALSE" || s == "False") return false;
  return Fail(ErrParse());
}

namespace {

// Magnitude of an unsigned number with an optional base prefix; base 10 by default.
lib::Result<uint64_t> ParseMagnitude(std::string_view s) {
  if (s.empty()) return Fail(ErrParse());
  int base = 10;
  // A lone "0" skips this block and is read as decimal zero. With more text behind it, the zero
  // selects the base: "0x10" is 16, "017" is 15, and "08" fails because 8 is not an octal digit.
  if (s.size() > 1 && s[0] == '0') {
    char p = s[1];
    if (p == 'x' || p == 'X') {
      base = 16;
      s.remove_prefix(2);
    } else if (p == 'o' || p == 'O') {
      base = 8;
      s.remove_prefix(2);
    } else if (p == 'b' || p == 'B') {
      base = 2;
      s.remove_prefix(2);
    } else {
      base = 8;
      s.remove_prefix(1);
    }
    // A prefix with nothing behind it, such as "0x", is malformed rather than zero.
    if (s.empty()) return Fail(ErrParse());
  }
  uint64_t v = 0;
  bool overflow = false;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'z') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'Z') {
      d = c - 'A' + 10;
    } else {
      return Fail(ErrParse());
    }
    // Letters map to 10 through 35 whatever the base, so this test is what rejects "g" in hex and
    // "a" in decimal.
    if (d >= base) return Fail(ErrParse());
    // Tests v * base + d > max without computing the product, which could wrap. The scan goes on
    // after an overflow so that a bad character further on still reports ErrParse instead of
    // ErrRange.
    if (v > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) {
      overflow = true;
    } else {
      v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
  }
  if (overflow) return Fail(ErrRange());
  return v;
}

}  // namespace

// Takes no sign: in "-1" the dash reaches ParseMagnitude as a character that is not a digit and
// gives ErrParse.
lib::Result<uint64_t> ParseUint(std::string_view s, int bits) {
  auto m = ParseMagnitude(s);
  if (!m) return m;
  // Shifting a 64-bit value by 64 is undefined, so the full width has its own branch. For 8 bits
  // the maximum is (1 << 8) - 1 = 255.
  uint64_t max = bits >= 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t{1} << bits) - 1;
  if (*m > max) return Fail(ErrRange());
  return *m;
}

// Strips one sign, then lets ParseMagnitude read the rest, so "-0x10" is -16 while "+-5" and a
// bare "-" fail. bits must lie between 1 and 64 for the shift below.
lib::Result<int64_t> ParseInt(std::string_view s, int bits) {
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  auto m = ParseMagnitude(s);
  if (!m) return Fail(m.error());
  uint64_t limit = uint64_t{1} << (bits - 1);  // |min|
  if (neg) {
    if (*m > limit) return Fail(ErrRange());
    // The magnitude of the minimum does not fit in int64_t, so one is taken off before the cast
    // and put back after negating: 2^63 becomes -(2^63 - 1) - 1. For "-0" the subtraction wraps,
    // the cast gives -1, and the result is 0.
    return -static_cast<int64_t>(*m - 1) - 1;
  }
  if (*m > limit - 1) return Fail(ErrRange());
  return static_cast<int64_t>(*m);
}

namespace {

// Writes through a pointer it does not own. Text that fails to convert leaves the target as it
// was.
class BoolValue final : public Value {
 public:
  explicit BoolValue(bool* p) : p_(p) {}
  std::string String() const override { return *p_ ? "true" : "false"; }
  Error Set(std::string_view text) override {
    auto v = ParseBool(text);
    if (!v) return v.error();
    *p_ = *v;
    // A null Error means success, here and in the other Set methods.
    return nullptr;
  }
  bool IsBoolFlag() const override { return true; }

 private:
  bool* p_;
};

class StringValue final : public Value {
 public:
  explicit StringValue(std::string* p) : p_(p) {}
  std::string String() const override { return *p_; }
  Error Set(std::string_view text) override {
    *p_ = std::string(text);
    return nullptr;
  }

 private:
  std::string* p_;
};

template <typename T>
class IntValue final : public Value {
 public:
  explicit IntValue(T* p) : p_(p) {}
  std::string String() const override { return std::to_string(*p_); }
  Error Set(std::string_view text) override {
    // The width of T sets the accepted range, so the narrowing casts below cannot lose bits; a
    // failed conversion returns before the target is touched.
    if constexpr (std::is_signed_v<T>) {
      auto v = ParseInt(text, sizeof(T) * 8);
      if (!v) return v.error();
      *p_ = static_cast<T>(*v);
    } else {
      auto v = ParseUint(text, sizeof(T) * 8);
      if (!v) return v.error();
      *p_ = static_cast<T>(*v);
    }
    return nullptr;
  }

 private:
  T* p_;
};

void WriteStderr(std::string_view text) {
  // The length is passed explicitly because a string_view need not end in a NUL.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

FlagSet::FlagSet(std::string name, ErrorHandling handling)
    : name_(std::move(name)), handling_(handling), out_(WriteStderr) {}

// Enters the flag in formal_ and records value->String() as its default text, so the target must
// hold its default before this runs. The map keeps its nodes in place, which lets actual_ hold
// pointers to them.
Flag& FlagSet::Declare(std::string name, std::string usage, Value* value) {
  if (formal_.count(name)) {
    Write(lib::fmt::Sprintf("%s flag redefined: %s\n", name_, name));
    std::abort();
  }
  Flag f{name, std::move(usage), value, value->String()};
  return formal_.emplace(std::move(name), std::move(f)).first->second;
}

void FlagSet::Var(Value* value, std::string name, std::string usage) {
  Declare(std::move(name), std::move(usage), value);
}

// Stores the default first because Declare reads it back as text. The set owns the wrapper but not
// p, which must stay valid as long as the flag can be set or printed.
void FlagSet::BoolVar(bool* p, std::string name, bool def, std::string usage) {
  *p = def;
  owned_values_.push_back(std::make_unique<BoolValue>(p));
  Declare(std::move(name), std::move(usage), owned_values_.back().get());
}
void FlagSet::StringVar(std::string* p, std::string name, std::string def, std::string usage) {
  *p = std::move(def);
  owned_values_.push_back(std::make_unique<StringValue>(p));
  Declare(std::move(name), std::move(usage), owned_values_.back().get());
}
void FlagSet::IntVar(int* p, std::string name, int def, std::string usage) {
  *p = def;
  owned_values_.push_back(std::make_unique<IntValue<int>>(p));
  Declare(std::move(name), std::move(usage), owned_values_.back().get());
}
void FlagSet::Int64Var(int64_t* p, std::string name, int64_t def, std::string usage) {
  *p = def;
  owned_values_.push_back(std::make_unique<IntValue<int64_t>>(p));
  Declare(std::move(name), std::move(usage), owned_values_.back().get());
}
void FlagSet::Uint64Var(uint64_t* p, std::string name, uint64_t def, std::string usage) {
  *p = def;
  owned_values_.push_back(std::make_unique<IntValue<uint64_t>>(p));
  Declare(std::move(name), std::move(usage), owned_values_.back().get());
}

template <typename T>
static T* NewStorage(std::vector<std::shared_ptr<void>>& owned) {
  // A shared_ptr<void> made from a shared_ptr<T> keeps T's deleter, so one vector can own storage
  // of every type. The raw pointer stays good while the set lives, even when the vector grows.
  auto p = std::make_shared<T>();
  owned.push_back(p);
  return p.get();
}

bool* FlagSet::Bool(std::string name, bool def, std::string usage) {
  bool* p = NewStorage<bool>(owned_storage_);
  BoolVar(p, std::move(name), def, std::move(usage));
  return p;
}
std::string* FlagSet::String(std::string name, std::string def, std::string usage) {
  std::string* p = NewStorage<std::string>(owned_storage_);
  StringVar(p, std::move(name), std::move(def), std::move(usage));
  return p;
}
int* FlagSet::Int(std::string name, int def, std::string usage) {
  int* p = NewStorage<int>(owned_storage_);
  IntVar(p, std::move(name), def, std::move(usage));
  return p;
}
int64_t* FlagSet::Int64(std::string name, int64_t def, std::string usage) {
  int64_t* p = NewStorage<int64_t>(owned_storage_);
  Int64Var(p, std::move(name), def, std::move(usage));
  return p;
}
uint64_t* FlagSet::Uint64(std::string name, uint64_t def, std::string usage) {
  uint64_t* p = NewStorage<uint64_t>(owned_storage_);
  Uint64Var(p, std::move(name), def, std::move(usage));
  return p;
}

const Flag* FlagSet::Lookup(std::string_view name) const {
  auto it = formal_.find(name);
  return it == formal_.end() ? nullptr : &it->second;
}

// Returns the value's own error as it is, without the printed line and usage call that ParseOne
// adds. A refused value does not mark the flag as given.
Error FlagSet::Set(std::string_view name, std::string_view value) {
  auto it = formal_.find(name);
  if (it == formal_.end()) return lib::errors::Errorf("no such flag -%v", name);
  if (Error e = it->second.value->Set(value)) return e;
  actual_[it->first] = &it->second;
  return nullptr;
}

void FlagSet::VisitAll(const std::function<void(const Flag&)>& fn) const {
  for (const auto& [n, f] : formal_) fn(f);
}
void FlagSet::Visit(const std::function<void(const Flag&)>& fn) const {
  for (const auto& [n, f] : actual_) fn(*f);
}

void FlagSet::Write(std::string_view text) const {
  // An empty output function discards the text.
  if (out_) out_(text);
}

void FlagSet::PrintDefaults() const {
  for (const auto& [n, f] : formal_) {
    std::string line = "  -" + f.name;
    if (!f.value->IsBoolFlag()) line += " value";
    line += "\n    \t" + f.usage;
    // Empty, "0" and false boolean defaults are left out. A text flag's default is quoted, so
    // "def" prints as (default "def") and 3306 as (default 3306).
    if (!f.def_value.empty() && !(f.value->IsBoolFlag() && f.def_value == "false") &&
        f.def_value != "0") {
      line += dynamic_cast<StringValue*>(f.value) ? lib::fmt::Sprintf(" (default %q)", f.def_value)
                                                   : " (default " + f.def_value + ")";
    }
    Write(line + "\n");
  }
}

void FlagSet::CallUsage() const {
  if (usage_) {
    usage_();
    return;
  }
  if (name_.empty()) {
    Write("Usage:\n");
  } else {
    Write("Usage of " + name_ + ":\n");
  }
  PrintDefaults();
}

// Takes finished text, not a format, so a percent sign in an argument is printed as it stands. The
// error line comes out before the usage.
Error FlagSet::Failf(std::string text) {
  Error e = New(text);
  Write(text + "\n");
  CallUsage();
  return e;
}

lib::Result<bool> FlagSet::ParseOne() {
  if (args_.empty()) return false;
  // A copy, since the erase calls below would leave a reference dangling.
  const std::string s = args_.front();
  if (s.size() < 2 || s[0] != '-') return false;
  size_t minuses = 1;
  if (s[1] == '-') {
    minuses = 2;
    if (s.size() == 2) {  // "--" ends the flags
      args_.erase(args_.begin());
      return false;
    }
  }
  std::string name = s.substr(minuses);
  // Catches "---b", whose name would be "-b", and "-=x". The faulty argument is still in args_ at
  // this point.
  if (name.empty() || name[0] == '-' || name[0] == '=') {
    return Fail(Failf("bad flag syntax: " + s));
  }
  args_.erase(args_.begin());
  bool has_value = false;
  std::string value;
  // Splits at the first "=", so "-s=a=b" gives the value "a=b", and "-s=" gives an empty value
  // that still counts as given.
  if (size_t eq = name.find('=', 1); eq != std::string::npos) {
    value = name.substr(eq + 1);
    has_value = true;
    name.resize(eq);
  }
  auto it = formal_.find(name);
  if (it == formal_.end()) {
    // Reached after the lookup has failed, so a declared "h" or "help" behaves like any other
    // flag.
    if (name == "help" || name == "h") {
      CallUsage();
      return Fail(ErrHelp());
    }
    return Fail(Failf("flag provided but not defined: -" + name));
  }
  Flag& flag = it->second;
  if (flag.value->IsBoolFlag()) {
    if (has_value) {
      if (Error e = flag.value->Set(value)) {
        return Fail(Failf(lib::fmt::Sprintf("invalid boolean value %q for -%s: %v", value, name, e)));
      }
    } else if (Error e = flag.value->Set("true")) {
      return Fail(Failf(lib::fmt::Sprintf("invalid boolean flag %s: %v", name, e)));
    }
  } else {
    // Takes the next argument whatever it looks like, which is how "-n -9" works; "--" would be
    // taken too.
    if (!has_value && !args_.empty()) {
      has_value = true;
      value = args_.front();
      args_.erase(args_.begin());
    }
    if (!has_value) return Fail(Failf("flag needs an argument: -" + name));
    if (Error e = flag.value->Set(value)) {
      return Fail(Failf(lib::fmt::Sprintf("invalid value %q for flag -%s: %v", value, name, e)));
    }
  }
  // Done after the value was accepted. The map is keyed by name, so a repeated flag counts once in
  // NFlag.
  actual_[flag.name] = &flag;
  return true;
}

// A later call replaces args_ but keeps earlier values and the entries in actual_.
Error FlagSet::Parse(const std::vector<std::string>& arguments) {
  parsed_ = true;
  args_ = arguments;
  for (;;) {
    auto r = ParseOne();
    if (r && *r) continue;
    if (r) return nullptr;
    if (handling_ == ErrorHandling::ExitOnError) {
      // _Exit skips the usual stream flushing and exit handlers, so buffered output has to be
      // written here.
      std::fflush(nullptr);
      std::_Exit(2);
    }
    return r.error();
  }
}

namespace {
lib::sync::Mutex g_mu;
std::function<void()> g_usage GUARDED_BY(g_mu);
std::vector<std::string> g_args GUARDED_BY(g_mu);
}  // namespace

FlagSet& CommandLine() {
  // The set is never deleted, so it remains usable while other statics are destroyed. Its usage
  // function calls the free Usage, which reads g_usage afresh each time, so SetUsage may come
  // later.
  static FlagSet* set = [] {
    auto* s = new FlagSet("", ErrorHandling::ExitOnError);
    s->SetUsage([] { Usage(); });
    return s;
  }();
  return *set;
}

void SetUsage(std::function<void()> usage) {
  lib::sync::MutexLock l(g_mu);
  g_usage = std::move(usage);
}

void Usage() {
  std::function<void()> u;
  {
    lib::sync::MutexLock l(g_mu);
    // Copied under the lock and called outside it, because a usage function that itself called
    // SetUsage or ProcessArgs would otherwise wait on the mutex this thread holds.
    u = g_usage;
  }
  if (u) {
    u();
    return;
  }
  FlagSet& c = CommandLine();
  // Prints directly instead of through CallUsage, which would come back to this function without
  // end.
  c.Write("Usage:\n");
  c.PrintDefaults();
}

std::vector<std::string> ProcessArgs() {
  // Returns a copy, so the caller's list does not change when SetProcessArgs runs later.
  lib::sync::MutexLock l(g_mu);
  return g_args;
}

void SetProcessArgs(std::vector<std::string> args) {
  lib::sync::MutexLock l(g_mu);
  g_args = std::move(args);
}

}  // namespace lib::flags
