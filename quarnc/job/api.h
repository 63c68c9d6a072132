// The backup server's account and job API. Every call is one POST of a form to the
// server address followed by a path under "api/v1/"; the form carries the account's
// four authentication fields first, then the call's own. Most replies are the small
// envelope QuarnAPIResponseMessage. Callers use the functions below and never build
// requests themselves; nothing here is retried or cached.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/errors/errors.h"
#include "lib/httpclient/form.h"
#include "lib/httpclient/httpclient.h"
#include "libquarn/apiresponse.h"
#include "libquarn/jobs.h"
#include "quarnc/config/config.h"
#include "quarnd/comms/comms.h"
#include "quarnd/search/search.h"

namespace quarnc::job {

using lib::Error;
using lib::Result;
using quarnc::config::CommandLineArguments;
using quarnc::config::Session;
using Fields = lib::httpclient::FormFields;

inline constexpr const char* kClientVersion = "20.2.0";

// A reply the program cannot use. Its text is "Malformed response from the server"
// (translated), followed by ": " and the child's text when there is one.
class ErrRemoteMalformed : public lib::errors::ErrorBase {
 public:
  explicit ErrRemoteMalformed(Error child = nullptr) : child(std::move(child)) {}
  std::string Text() const override;
  Error Unwrap() const override { return child; }
  Error child;
};
Error RemoteMalformed(Error child);

// Warns once per process, on standard error, when the server address is of scheme
// http (the login travels unencrypted); every link to the server calls it.
void WarnIfPlainHTTP(std::string_view serverURL);
// The same for the websocket, whose login sends the account password itself (not the
// login key the API calls send): once per process, a warning of its own.
void WarnIfPlainWebsocket(std::string_view serverURL);

// The client every call goes through: the shared transport with a 20-minute bound on
// each request.
lib::httpclient::Client& APIClient();

// Transport, from the lowest level up. A non-200 HTTP status is the error "HTTP %d"
// (the body is not read).
Result<std::unique_ptr<lib::httpclient::Response>> remoteCall_Resp(const Session& session,
                                                                   std::string_view path, const Fields& fields = {});
Result<std::unique_ptr<lib::httpclient::Response>> remoteCall_IOWriter(const Session& session,
                                                                       std::string_view path,
                                                                       const Fields& fields = {});
Result<std::string> remoteCall(const Session& session, std::string_view path, const Fields& fields = {});
// The body as the envelope; a Status of 0 (absent or zero) is ErrRemoteMalformed with
// "Response <%q> is missing status field" quoting the first 12 bytes. Any other Status
// is handed back for the caller to judge.
Result<libquarn::QuarnAPIResponseMessage> remoteCallCarm(const Session& session, std::string_view path,
                                                         const Fields& fields = {});

// The calls.
Result<std::string> job_create(const Session& session, libquarn::JobClassification classification,
                               std::string_view sourceGUID, std::string_view destinationGUID);
Error job_message_multi_nolocal(const Session& session, std::string_view jobID,
                                const std::vector<libquarn::JobEntry>& entries);

struct PartialProgress {
  int64_t SetTotalDirs = 0, SetTotalFiles = 0, SetTotalSize = 0, SetUploadSize = 0, SetDownloadSize = 0;
  int64_t DataTimestamp = 0, BytesDone = 0, ItemsDone = 0;
};
Error submitJobPartialProgressInfo(const Session& session, std::string_view jobID, const PartialProgress& p);
// The completion; statistics are the job's own fields, sent after "JobID" and
// "SetStatus".
Error SetJobStatus(const Session& session, std::string_view jobID, libquarn::JobStatus status,
                   const Fields& statistics = {});
Result<libquarn::QuarnAPIResponseMessage> DeclareJobIsExpired(const Session& session,
                                                              std::string_view ownJobID,
                                                              std::string_view expiredJobID);
Result<bool> TestJobIsRunning(const Session& session, std::string_view sourceID,
                              std::string_view destinationID, std::string_view exceptJobID);
Result<std::optional<libquarn::BackupJobDetail>> GetJobIsRunning(const Session& session,
                                                                 std::string_view sourceID,
                                                                 std::string_view destinationID,
                                                                 std::string_view exceptJobID);
Result<std::string> GetJobListJSON(const Session& session);
Result<std::vector<libquarn::BackupJobDetail>> GetJobList(const Session& session);
Result<std::string> GetJobListJSON_CustomSearch(const Session& session,
                                                quarnd::search::SearchClauseType clauseType,
                                                std::string ruleField,
                                                quarnd::search::SearchOperatorType ruleOperator,
                                                std::string ruleValue,
                                                std::optional<std::vector<quarnd::search::SearchClause>> children);
Result<std::string> GetJobInfo(const Session& session, std::string_view jobID);
Result<std::string> GetJobProperties(const Session& session, std::string_view jobID);
Result<libquarn::QuarnAPIResponseMessage> RegisterDevice(const Session& session,
                                                         std::string_view friendlyName);
Result<std::string> GetNews(const Session& session);
Result<std::unique_ptr<lib::httpclient::Response>> SoftwareUpdate(const Session& session,
                                                                  std::string_view platform);
Result<std::string> GetBucketOptions(const Session& session);
Result<libquarn::QuarnAPIResponseMessage> AddStorageFromProvider(const Session& session,
                                                                 std::string_view provider);
Result<quarnd::comms::GetProfileAndHashResponseMessage> getProfile_nomutex_INTERNAL(
    const Session& session);
Result<quarnd::comms::GetProfileHashResponseMessage> setProfile_json_nomutex_INTERNAL(
    const Session& session, std::string_view profileJSON, std::string_view profileHash);

}  // namespace quarnc::job
