// The one command-line flag parser of the system, shared by torvik's "cmd" front end,
// its "engine" entry and every engine verb.
//
// Rules: a flag is one or two dashes and its name ("-x", "--x"); its value follows
// after "=" in the same argument or as the next argument. A boolean flag given alone
// means true and takes a value only after "=" ("-b=false"). Names are case-sensitive;
// a flag given twice keeps its last value. Parsing stops at the first argument that is
// not a flag ("-" alone and any text without a leading dash) and after "--", which is
// consumed. "-h" and "-help", when not declared, ask for the usage text.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"

namespace lib::flags {

using lib::errors::Error;

// The value behind one flag. Set receives the text given on the command line.
class Value {
 public:
  virtual ~Value() = default;
  virtual std::string String() const = 0;
  [[nodiscard]] virtual Error Set(std::string_view text) = 0;
  // A boolean flag needs no value of its own.
  virtual bool IsBoolFlag() const { return false; }
};

// "flag: help requested": the result of "-h" or "-help" when they are not declared.
const Error& ErrHelp();
// The causes of a value that does not convert.
const Error& ErrParse();  // "parse error"
const Error& ErrRange();  // "value out of range"

// Text conversions the flag values use (decimal, or 0x / 0o / 0b / leading-0 prefixes).
lib::Result<bool> ParseBool(std::string_view s);
lib::Result<int64_t> ParseInt(std::string_view s, int bits = 64);
lib::Result<uint64_t> ParseUint(std::string_view s, int bits = 64);

struct Flag {
  std::string name;
  std::string usage;
  Value* value = nullptr;
  std::string def_value;  // the value's text when declared
};

enum class ErrorHandling {
  ContinueOnError,  // Parse returns the error
  ExitOnError,      // Parse prints and ends the process with exit code 2
};

class FlagSet {
 public:
  explicit FlagSet(std::string name, ErrorHandling handling = ErrorHandling::ContinueOnError);
  FlagSet(const FlagSet&) = delete;
  FlagSet& operator=(const FlagSet&) = delete;

  // Declaring a name twice is a programming error and aborts.
  bool* Bool(std::string name, bool def, std::string usage);
  std::string* String(std::string name, std::string def, std::string usage);
  int* Int(std::string name, int def, std::string usage);
  int64_t* Int64(std::string name, int64_t def, std::string usage);
  uint64_t* Uint64(std::string name, uint64_t def, std::string usage);
  void BoolVar(bool* p, std::string name, bool def, std::string usage);
  void StringVar(std::string* p, std::string name, std::string def, std::string usage);
  void IntVar(int* p, std::string name, int def, std::string usage);
  void Int64Var(int64_t* p, std::string name, int64_t def, std::string usage);
  void Uint64Var(uint64_t* p, std::string name, uint64_t def, std::string usage);
  // A value owned by the caller; it must outlive the set.
  void Var(Value* value, std::string name, std::string usage);

  // Parses the arguments (without the program name). On error: ContinueOnError returns
  // it, having printed the error line (none for ErrHelp) and called the usage function;
  // ExitOnError does the same and ends the process with exit code 2.
  [[nodiscard]] Error Parse(const std::vector<std::string>& arguments);
  bool Parsed() const { return parsed_; }
  // What is left after the flags.
  const std::vector<std::string>& Args() const { return args_; }
  size_t NArg() const { return args_.size(); }
  std::string Arg(size_t i) const { return i < args_.size() ? args_[i] : std::string(); }
  // Number of flags that were given.
  size_t NFlag() const { return actual_.size(); }

  const Flag* Lookup(std::string_view name) const;
  // Sets a declared flag as if given on the command line.
  [[nodiscard]] Error Set(std::string_view name, std::string_view value);
  // Every declared flag / every given flag, in name order.
  void VisitAll(const std::function<void(const Flag&)>& fn) const;
  void Visit(const std::function<void(const Flag&)>& fn) const;

  const std::string& Name() const { return name_; }
  ErrorHandling Handling() const { return handling_; }
  // Where error lines and the default usage go (default: standard error).
  void SetOutput(std::function<void(std::string_view)> out) { out_ = std::move(out); }
  void Write(std::string_view text) const;
  // Replaces the usage function called on a parse error.
  void SetUsage(std::function<void()> usage) { usage_ = std::move(usage); }
  // The declared flags with their usage texts and defaults, one flag per two lines.
  void PrintDefaults() const;

 private:
  Flag& Declare(std::string name, std::string usage, Value* value);
  // One flag off the front of the remaining list; false when the flags have ended.
  lib::Result<bool> ParseOne();
  Error Failf(std::string text);
  void CallUsage() const;

  std::string name_;
  ErrorHandling handling_;
  bool parsed_ = false;
  std::map<std::string, Flag, std::less<>> formal_;
  std::map<std::string, const Flag*, std::less<>> actual_;
  std::vector<std::unique_ptr<Value>> owned_values_;
  std::vector<std::shared_ptr<void>> owned_storage_;
  std::vector<std::string> args_;
  std::function<void(std::string_view)> out_;
  std::function<void()> usage_;
};

// The process's own flag set, parsed by the "cmd" front end (ExitOnError). Its usage
// function is the one set with SetUsage below.
FlagSet& CommandLine();
// The usage function of CommandLine(); by default it prints the declared flags.
void SetUsage(std::function<void()> usage);
void Usage();

// The process's argument list, program name first. The program's entry stores it and
// may replace it (the "stream" mode does); the modes read it from here.
std::vector<std::string> ProcessArgs();
void SetProcessArgs(std::vector<std::string> args);

}  // namespace lib::flags
