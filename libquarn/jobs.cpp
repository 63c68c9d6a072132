/*
 * Gives job codes their display texts, fills and examines job records, and converts log entries to
 * and from their one-line form. Codes outside the named values are expected throughout and get a
 * fallback instead of an error. Current times come from UnixNow on a clock the caller can supply.
 * Reading a log line ends in the severity check, and both that check and the writer spell the
 * severity through AppendSeverity.
 */
#include "libquarn/jobs.h"

#include <algorithm>
#include <charconv>

#include "lib/fs/fs.h"
#include "lib/json/utf8.h"
#include "quarnc/sz/sz.h"

namespace libquarn {

using quarnc::sz::Tr2;

std::string Format(JobClassification c, std::string_view lang) {
  switch (c) {
    case JobClassification::Backup: return Tr2(lang, "Backup");
    case JobClassification::Restore: return Tr2(lang, "Restore");
    case JobClassification::Cleanup: return Tr2(lang, "Cleanup");
    case JobClassification::Unlock: return Tr2(lang, "Unlock");
    case JobClassification::Delete: return Tr2(lang, "Delete");
    case JobClassification::Measure: return Tr2(lang, "Measure");
    case JobClassification::Update: return Tr2(lang, "Update");
    case JobClassification::Import: return Tr2(lang, "Import");
    case JobClassification::Reindex: return Tr2(lang, "Reindex");
    case JobClassification::Verify: return Tr2(lang, "Verify");
    // Also reached by unnamed codes such as 4500, which InitFromJSON lets through.
    default: return Tr2(lang, "Job");
  }
}

std::string Format(JobStatus s, std::string_view lang) {
  switch (s) {
    case JobStatus::Success: return Tr2(lang, "Success");
    case JobStatus::Running: return Tr2(lang, "Running");
    case JobStatus::RunningRevived: return Tr2(lang, "Running (revived)");
    case JobStatus::Timeout: return Tr2(lang, "Timed out");
    case JobStatus::Warning: return Tr2(lang, "Warning");
    case JobStatus::Error: return Tr2(lang, "Error");
    case JobStatus::QuotaExceeded: return Tr2(lang, "Quota Exceeded");
    case JobStatus::Missed: return Tr2(lang, "Missed");
    case JobStatus::Cancelled: return Tr2(lang, "Cancelled");
    case JobStatus::AlreadyRunning: return Tr2(lang, "Skipped");
    case JobStatus::Abandoned: return Tr2(lang, "Abandoned");
  }
  // For codes the switch did not name: 5001 becomes "Success (other)". Family and suffix are
  // translated separately.
  auto other = [&](std::string family) { return family + " (" + Tr2(lang, "other") + ")"; };
  uint64_t v = static_cast<uint64_t>(s);
  if (v >= 5000 && v <= 5999) return other(Tr2(lang, "Success"));
  if (v >= 6000 && v <= 6999) return other(Tr2(lang, "Running"));
  if (v >= 7000 && v <= 7999) return other(Tr2(lang, "Failure"));
  return Tr2(lang, "Unknown");
}

std::string Format(Severity s) {
  switch (s) {
    case Severity::Error: return "Error";
    case Severity::Info: return "Info";
    case Severity::Warning: return "Warning";
  }
  return "???";
}

// Compares by rank, not by value: the letter codes run E 69, I 73, W 87, so a plain maximum would
// put a warning above an error.
void Update(Severity& s, Severity other) {
  if (s == Severity::Error || other == Severity::Error) s = Severity::Error;
  else if (s == Severity::Warning || other == Severity::Warning) s = Severity::Warning;
  else s = Severity::Info;
}

int64_t UnixNow(const lib::clock::Clock& clock) {
  return std::chrono::duration_cast<std::chrono::seconds>(clock.Now().time_since_epoch()).count();
}

void BackupJobDetail::Init(std::string_view username, const lib::clock::Clock& clock) {
  GUID = lib::fs::NewUUID();
  Username = username;
  Classification = JobClassification::Default;
  Status = JobStatus::Running;
  StartTime = UnixNow(clock);
  // Zero is the mark IsWithinDateRange reads as not ended.
  EndTime = 0;
}

lib::Error BackupJobDetail::InitFromJSON(std::string_view data) {
  lib::Error err = lib::json::Unmarshal(data, *this);
  uint64_t c = static_cast<uint64_t>(Classification);
  // Only the range is checked, so 4500 survives while 0 or 5000 becomes 4000.
  if (c < 4000 || c > 4999) Classification = JobClassification::Default;
  return err;
}

bool BackupJobDetail::IsWithinDateRange(int64_t from, int64_t to, const lib::clock::Clock& clock) const {
  // A job still running reaches to now, not back to the epoch.
  int64_t end = EndTime == 0 ? std::max(UnixNow(clock), StartTime) : EndTime;
  // Puts a record whose end precedes its start in order, so the overlap test still holds.
  int64_t low = std::min(StartTime, end), high = std::max(StartTime, end);
  // A job from 100 to 200 matches the range 200 to 300, since 200 <= 200 and 300 >= 100.
  return from <= high && to >= low;
}

int64_t BackupJobDetail::LatestTimestamp() const {
  // The zero floor means the result is never negative, even if the start is.
  int64_t t = std::max<int64_t>(std::max<int64_t>(EndTime, 0), StartTime);
  if (Progress) t = std::max({t, Progress->RecievedTime, Progress->SentTime});
  return t;
}

// The type is written with its namespace because the member of the same name hides it inside the
// class.
void JobEntry::InitFrom(std::string message, libquarn::Severity severity, const lib::clock::Clock& clock) {
  Time = UnixNow(clock);
  Message = std::move(message);
  Severity = severity;
}

namespace {

void AppendSeverity(std::string& out, libquarn::Severity s) {
  auto cp = static_cast<int64_t>(s);
  // Surrogates and values beyond the last code point have no UTF-8 form, so kRuneError is written
  // instead.
  bool valid = cp >= 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
  lib::json::AppendRune(out, valid ? static_cast<char32_t>(cp) : lib::json::kRuneError);
}

}  // namespace

void JobEntry::InitFromShortString(std::string_view line, const lib::clock::Clock& clock) {
  size_t a = line.find('|');
  // Only the first two bars separate fields, so "5|I|a|b" keeps "a|b" as its message.
  size_t b = a == std::string_view::npos ? a : line.find('|', a + 1);
  if (b == std::string_view::npos) {
    Time = UnixNow(clock);
    Severity = Severity::Error;
    Message = "Corrupt message: '" + std::string(line) + "'";
    return;
  }
  std::string_view time = line.substr(0, a), sev = line.substr(a + 1, b - a - 1), msg = line.substr(b + 1);
  std::string_view digits = time;
  // from_chars accepts a minus but no plus, so one plus is removed by hand.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int64_t t = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), t);
  // The whole field must be a number: "+12" gives 12, while "12x", "+-5", an empty field or an
  // overflow gives 0.
  bool whole = ec == std::errc() && p == digits.data() + digits.size() && !digits.empty() &&
               !(time.front() == '+' && digits.front() == '-');
  Time = whole ? t : 0;
  Message.assign(msg);
  // Keeps the message on one line.
  std::replace(Message.begin(), Message.end(), '\n', ' ');
  // Going through unsigned char keeps high bytes positive. A field that is not exactly one byte
  // becomes an error with no note in the message, whereas "5|X|hi" becomes a warning reading
  // "[Unknown severity 'X'] hi".
  Severity = sev.size() == 1 ? static_cast<libquarn::Severity>(static_cast<unsigned char>(sev[0])) : Severity::Error;
  AssertSeverityIsValid();
}

void JobEntry::AssertSeverityIsValid() {
  if (Severity == Severity::Error || Severity == Severity::Info || Severity == Severity::Warning) return;
  std::string m = "[Unknown severity '";
  // Must run before the severity is overwritten below, or the note would name W. A second call
  // changes nothing.
  AppendSeverity(m, Severity);
  m += "'] ";
  Message = m + Message;
  Severity = Severity::Warning;
}

// Writes the severity unchecked; bars in the message survive reading back.
std::string JobEntry::ToShortString() const {
  std::string out = std::to_string(Time);
  out += '|';
  AppendSeverity(out, Severity);
  out += '|';
  out += Message;
  return out;
}

}  // namespace libquarn
