#include "quarnc/job/api.h"

#include <mutex>

#include "lib/fmt/sprintf.h"
#include "lib/lineproto/lineproto.h"
#include "lib/io/io.h"
#include "lib/json/record.h"
#include "quarnc/sz/sz.h"
#include "quarnc/terminator/terminator.h"

namespace quarnc::job {
namespace {

namespace http = lib::httpclient;
using libquarn::QuarnAPIResponseMessage;

constexpr std::chrono::minutes kRequestTimeout{20};

// The authentication fields first; a call field of the same name replaces the value
// in place, so that every name is sent once.
Fields FormOf(const Session& session, const Fields& own) {
  Fields all = session.GetURLValues();
  // The search also covers fields appended in earlier rounds, so a name repeated in own keeps its
  // first place and its last value: A=1 from the session with A=2, B=3, B=4 from the call gives
  // A=2, B=4.
  for (const auto& f : own) {
    bool replaced = false;
    for (auto& a : all) {
      if (a.first == f.first) {
        a.second = f.second;
        replaced = true;
        break;
      }
    }
    if (!replaced) all.push_back(f);
  }
  return all;
}

// The wrapped calls: any failure of the envelope call, the network included, becomes
// a malformed reply.
Result<QuarnAPIResponseMessage> carmWrapped(const Session& session, std::string_view path,
                                            const Fields& fields) {
  auto r = remoteCallCarm(session, path, fields);
  if (!r) {
    // A reply without a status is already a malformed reply: not wrapped twice.
    if (dynamic_cast<const ErrRemoteMalformed*>(r.error().Get())) return r;
    // The cause stays readable as the child: a 500 reply reads "Malformed response from the
    // server: HTTP 500" when untranslated.
    return lib::Fail(RemoteMalformed(r.error()));
  }
  // An envelope that reports a refusal still counts as a success here. Callers have to look at
  // Status or use ToError.
  return r;
}

Error statusMessageError(const QuarnAPIResponseMessage& m) { return lib::errors::Errorf("%d: %s", m.Status, m.Message); }

std::string Decimal(int64_t v) { return std::to_string(v); }

// For replies that are a bare JSON value without an envelope, such as the job lists.
template <typename T>
Result<T> decodeWhole(const std::string& body) {
  T v{};
  if (Error e = lib::json::Unmarshal(body, v)) return lib::Fail(e);
  return v;
}

}  // namespace

namespace {
bool IsPlainHTTP(std::string_view serverURL) {
  std::string head(serverURL.substr(0, 7));
  for (auto& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return head == "http://";
}
}  // namespace

// The address is tested before the flag, so calls to other addresses do not use up the single
// warning. The flag is separate from the one in WarnIfPlainWebsocket, so one process can show both
// texts.
void WarnIfPlainHTTP(std::string_view serverURL) {
  if (!IsPlainHTTP(serverURL)) return;
  static std::once_flag once;
  std::call_once(once, [] {
    sz::Warning(sz::Tr("The server address uses http://: the login key and job data travel unencrypted"));
  });
}

void WarnIfPlainWebsocket(std::string_view serverURL) {
  if (!IsPlainHTTP(serverURL)) return;
  static std::once_flag once;
  std::call_once(once, [] {
    sz::Warning(sz::Tr("The server address uses http://: the account password and the server's commands travel "
                       "unencrypted over ws://"));
  });
}

std::string ErrRemoteMalformed::Text() const {
  std::string t = sz::Tr("Malformed response from the server");
  if (child) t += ": " + child.Text();
  return t;
}

Error RemoteMalformed(Error child) { return Error(std::make_shared<ErrRemoteMalformed>(std::move(child))); }

http::Client& APIClient() {
  // The initialiser of a local static runs once even when several threads arrive together, so all
  // callers get the same client and its settings.
  static http::Client* c = [] {
    http::Settings s = http::DefaultSettings();
    s.RequestTimeout = kRequestTimeout;
    return new http::Client(s);  // never destroyed: replies may outlive main's return
  }();
  return *c;
}

// On success the response is returned open with its body unread, and the caller has to close it.
// Any HTTP status but 200 is closed here and becomes an error that holds only the number.
Result<std::unique_ptr<http::Response>> remoteCall_Resp(const Session& session, std::string_view path,
                                                        const Fields& fields) {
  WarnIfPlainHTTP(session.ServerURL);
  // The request keeps just the address of this reader, so it has to live until the call below has
  // returned.
  lib::io::BytesReader body(http::EncodeForm(FormOf(session, fields)));
  http::Request req;
  req.Method = "POST";
  req.URL = session.ServerURL + std::string(path);
  req.Header = {{"Content-Type", "application/x-www-form-urlencoded"}};
  req.ContentLength = body.Size();
  req.Body = &body;
  // A request in flight is completed even when the job is cancelled.
  auto resp = APIClient().Do(lib::context::Context::Background(), req);
  if (!resp) return resp;
  if ((*resp)->Status() != 200) {
    int status = (*resp)->Status();
    (*resp)->Close().Ignore();
    return lib::Fail(lib::errors::Errorf("HTTP %d", status));
  }
  return resp;
}

Result<std::unique_ptr<http::Response>> remoteCall_IOWriter(const Session& session, std::string_view path,
                                                            const Fields& fields) {
  return remoteCall_Resp(session, path, fields);
}

Result<std::string> remoteCall(const Session& session, std::string_view path, const Fields& fields) {
  auto resp = remoteCall_IOWriter(session, path, fields);
  if (!resp) return lib::Fail(resp.error());
  // The whole reply is held in memory, and the response is closed before the result is returned.
  // Large replies are better taken as an open response, as SoftwareUpdate does.
  auto body = lib::io::ReadAllString(**resp);
  (*resp)->Close().Ignore();
  return body;
}

Result<QuarnAPIResponseMessage> remoteCallCarm(const Session& session, std::string_view path,
                                               const Fields& fields) {
  auto body = remoteCall(session, path, fields);
  if (!body) return lib::Fail(body.error());
  QuarnAPIResponseMessage m;
  if (Error e = m.UnmarshalJSON(*body)) return lib::Fail(e);
  // Zero is what Status holds when the key is absent, so an explicit 0 is treated the same way.
  // This catches JSON that decodes but is no envelope.
  if (m.Status == 0) {
    // Only the first twelve bytes are quoted, enough to recognise the reply: {"Message":"x"} is
    // cut after the quote that opens the value. A shorter body is taken whole.
    std::string head = body->substr(0, 12);
    return lib::Fail(RemoteMalformed(lib::errors::Errorf("Response <%q> is missing status field", head)));
  }
  return m;
}

Result<std::string> job_create(const Session& session, libquarn::JobClassification classification,
                               std::string_view sourceGUID, std::string_view destinationGUID) {
  // The terminator may be null. The field is then still sent, with an empty value.
  auto term = terminator::ProcessTerminator();
  auto m = carmWrapped(session, "api/v1/job/create",
                       {{"ClientVersion", kClientVersion},
                        {"Classification", std::to_string(static_cast<uint64_t>(classification))},
                        {"SourceGUID", std::string(sourceGUID)},
                        {"DestinationGUID", std::string(destinationGUID)},
                        {"CancellationID", term ? term->Guid : std::string()}});
  if (!m) return lib::Fail(m.error());
  // Only 200 means that Message is the new job's ID. With any other status it is the server's
  // error text.
  if (m->Status != 200) return lib::Fail(statusMessageError(*m));
  // The ID names the job in every later call and is printed as a line for the parent:
  // checked as the server's IDs in its commands are.
  if (lib::lineproto::HoldsControlCharacter(m->Message)) {
    // The ID is quoted, and cut to 80 bytes so that a long one does not flood the message.
    return lib::Fail(lib::errors::Errorf("the server gave a job ID that holds a control character: %s",
                                         lib::fmt::Quote(std::string_view(m->Message).substr(0, 80))));
  }
  return m->Message;
}

Error job_message_multi_nolocal(const Session& session, std::string_view jobID,
                                const std::vector<libquarn::JobEntry>& entries) {
  // The entries are encoded first, so a failure to encode them returns before anything is sent.
  auto json = lib::json::Marshal(entries);
  if (!json) return json.error();
  auto m = carmWrapped(session, "api/v1/job/update-batch", {{"JobID", std::string(jobID)}, {"Entries", *json}});
  if (!m) return m.error();
  return m->ToError();
}

Error submitJobPartialProgressInfo(const Session& session, std::string_view jobID, const PartialProgress& p) {
  // Every field is sent, zeros included. None is left out to mean "unchanged".
  auto m = carmWrapped(session, "api/v1/job/partial-progress",
                       {{"JobID", std::string(jobID)},
                        {"SetTotalDirs", Decimal(p.SetTotalDirs)},
                        {"SetTotalFiles", Decimal(p.SetTotalFiles)},
                        {"SetTotalSize", Decimal(p.SetTotalSize)},
                        {"SetUploadSize", Decimal(p.SetUploadSize)},
                        {"SetDownloadSize", Decimal(p.SetDownloadSize)},
                        {"DataTimestamp", Decimal(p.DataTimestamp)},
                        {"BytesDone", Decimal(p.BytesDone)},
                        {"ItemsDone", Decimal(p.ItemsDone)}});
  if (!m) return m.error();
  return m->ToError();
}

Error SetJobStatus(const Session& session, std::string_view jobID, libquarn::JobStatus status,
                   const Fields& statistics) {
  Fields f = {{"JobID", std::string(jobID)}, {"SetStatus", std::to_string(static_cast<uint64_t>(status))}};
  // The statistics come last, and in FormOf the last value of a name wins, so they must not
  // contain JobID or SetStatus.
  f.insert(f.end(), statistics.begin(), statistics.end());
  auto m = carmWrapped(session, "api/v1/job/complete", f);
  if (!m) return m.error();
  return m->ToError();
}

// Returns the envelope itself, with network errors not wrapped, so the caller has to judge Status.
// JobID is the calling job and ExpiredJobID the one being declared expired.
Result<QuarnAPIResponseMessage> DeclareJobIsExpired(const Session& session, std::string_view ownJobID,
                                                    std::string_view expiredJobID) {
  return remoteCallCarm(session, "api/v1/job/declare-expired",
                        {{"JobID", std::string(ownJobID)}, {"ExpiredJobID", std::string(expiredJobID)}});
}

Result<bool> TestJobIsRunning(const Session& session, std::string_view sourceID,
                              std::string_view destinationID, std::string_view exceptJobID) {
  auto m = carmWrapped(session, "api/v1/user/test-running",
                       {{"SourceID", std::string(sourceID)},
                        {"DestinationID", std::string(destinationID)},
                        {"ExceptJobID", std::string(exceptJobID)}});
  if (!m) return lib::Fail(m.error());
  // These numbers are the envelope's Status, not the HTTP status, which was already 200. 302 means
  // that a job is running and 404 that none is; anything else, 200 included, is an error.
  if (m->Status == 302) return true;
  if (m->Status == 404) return false;
  return lib::Fail(statusMessageError(*m));
}

Result<std::optional<libquarn::BackupJobDetail>> GetJobIsRunning(const Session& session,
                                                                 std::string_view sourceID,
                                                                 std::string_view destinationID,
                                                                 std::string_view exceptJobID) {
  auto body = remoteCall(session, "api/v1/user/get-running",
                         {{"SourceID", std::string(sourceID)},
                          {"DestinationID", std::string(destinationID)},
                          {"ExceptJobID", std::string(exceptJobID)}});
  if (!body) return lib::Fail(body.error());
  auto jobs = decodeWhole<std::vector<libquarn::BackupJobDetail>>(*body);
  if (!jobs) return lib::Fail(jobs.error());
  // An empty list is a normal answer and gives nullopt, not an error. If several jobs are listed,
  // only the first is returned.
  if (jobs->empty()) return std::optional<libquarn::BackupJobDetail>();
  return std::optional<libquarn::BackupJobDetail>(std::move(jobs->front()));
}

// Returns the body just as it came. Nothing here looks for a status in it, so an envelope with an
// error, sent with HTTP 200, reaches the caller as text.
Result<std::string> GetJobListJSON(const Session& session) { return remoteCall(session, "api/v1/user/get-jobs"); }

Result<std::vector<libquarn::BackupJobDetail>> GetJobList(const Session& session) {
  auto body = GetJobListJSON(session);
  if (!body) return lib::Fail(body.error());
  return decodeWhole<std::vector<libquarn::BackupJobDetail>>(*body);
}

Result<std::string> GetJobListJSON_CustomSearch(const Session& session,
                                                quarnd::search::SearchClauseType clauseType, std::string ruleField,
                                                quarnd::search::SearchOperatorType ruleOperator,
                                                std::string ruleValue,
                                                std::optional<std::vector<quarnd::search::SearchClause>> children) {
  // The arguments become one root clause, and nested conditions travel in its children. The whole
  // tree is sent as JSON in a single form field.
  quarnd::search::SearchClause clause{std::move(clauseType), std::move(ruleField), std::move(ruleOperator),
                                      std::move(ruleValue), std::move(children)};
  auto query = lib::json::Marshal(clause);
  if (!query) return lib::Fail(query.error());
  return remoteCall(session, "api/v1/user/get-jobs-for-custom-search", {{"Query", *query}});
}

Result<std::string> GetJobInfo(const Session& session, std::string_view jobID) {
  return remoteCall(session, "api/v1/user/get-job-log", {{"JobID", std::string(jobID)}});
}

Result<std::string> GetJobProperties(const Session& session, std::string_view jobID) {
  return remoteCall(session, "api/v1/user/get-job-properties", {{"JobID", std::string(jobID)}});
}

Result<QuarnAPIResponseMessage> RegisterDevice(const Session& session, std::string_view friendlyName) {
  return remoteCallCarm(session, "api/v1/user/device/add", {{"FriendlyName", std::string(friendlyName)}});
}

Result<std::string> GetNews(const Session& session) { return remoteCall(session, "api/v1/news/get-all"); }

// The reply is handed over unread so that the caller can stream it, and the caller has to close
// it. The platform is the last part of the path, and the form holds just the session's fields.
Result<std::unique_ptr<http::Response>> SoftwareUpdate(const Session& session, std::string_view platform) {
  return remoteCall_Resp(session, "api/v1/update-software/" + std::string(platform));
}

Result<std::string> GetBucketOptions(const Session& session) {
  return remoteCall(session, "api/v1/user/request-bucket-options");
}

// SelfAddress gives the server the address under which this client reaches it.
Result<QuarnAPIResponseMessage> AddStorageFromProvider(const Session& session, std::string_view provider) {
  return remoteCallCarm(session, "api/v1/user/request-bucket",
                        {{"StorageProvider", std::string(provider)}, {"SelfAddress", session.ServerURL}});
}

// Takes no lock, and neither does setProfile_json_nomutex_INTERNAL, so reading the profile and
// writing it back are two separate steps. The decoded reply is returned without a look at any
// status in it.
Result<quarnd::comms::GetProfileAndHashResponseMessage> getProfile_nomutex_INTERNAL(const Session& session) {
  auto body = remoteCall(session, "api/v1/user/get-profile-and-hash");
  if (!body) return lib::Fail(body.error());
  quarnd::comms::GetProfileAndHashResponseMessage m;
  if (Error e = m.UnmarshalJSON(*body)) return lib::Fail(e);
  return m;
}

Result<quarnd::comms::GetProfileHashResponseMessage> setProfile_json_nomutex_INTERNAL(
    const Session& session, std::string_view profileJSON, std::string_view profileHash) {
  // The hash is sent as the caller gave it. It is neither computed from the profile text nor
  // compared with it here.
  auto body = remoteCall(session, "api/v1/user/set-profile-hash",
                         {{"ProfileData", std::string(profileJSON)}, {"ProfileHash", std::string(profileHash)}});
  if (!body) return lib::Fail(body.error());
  quarnd::comms::GetProfileHashResponseMessage m;
  if (Error e = m.UnmarshalJSON(*body)) return lib::Fail(e);
  return m;
}

}  // namespace quarnc::job
