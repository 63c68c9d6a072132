// Stand-ins for the database programs that this system cannot get here. Each records
// its runs: the arguments, one a line, then a line "--", appended to NAME.args.
//
// A stand-in for the SQL Server companion program "dunmire": a script that parses the
// command line as the real program does, reads the password line after "--username",
// lists the names of the file "names" in UTF-16LE with CRLF line ends ("--list"), or
// streams fixed bytes naming the database and mode; with the file "fail" in its folder
// it writes a UTF-16 error line on standard error and ends with exit code 1. Every run
// appends its arguments (one a line, then "--") to dunmire.args and the password line
// it read to dunmire.passwords.
#pragma once

#include <string>
#include <vector>

namespace tests::support {

// The argument lists recorded in a NAME.args file, in run order.
std::vector<std::vector<std::string>> RecordedRuns(const std::string& argsFile);

// "mongo" and "mongodump" in one folder. The shell checks the listing's script and
// prints the marker and a list of admin and local, or a timestamped error when the
// file "fail" exists; mongodump checks that "--archive" comes before "--db NAME" at the
// end and writes bytes naming the database.
struct MongoStandIns {
  explicit MongoStandIns(const std::string& dir);
  std::vector<std::vector<std::string>> Runs(const std::string& name) const { return RecordedRuns(dir + "/" + name + ".args"); }
  std::string dir;
};

struct DunmireStandIn {
  // Writes the script as dir + "/dunmire", listing names.
  DunmireStandIn(const std::string& dir, const std::vector<std::string>& names);
  void Fail(bool fail) const;
  std::vector<std::vector<std::string>> Runs() const;
  std::vector<std::string> Passwords() const;
  std::string dir;
};

}  // namespace tests::support
