// IssueReportSender: posts one issue report and hands back the HTTP status.
//
// The request: method POST, header "Content-Type: application/json", the body as given, a time
// limit of 15 s, through the HTTP port (no cache, cookies or credentials). A redirect is
// followed only to the endpoint's own host, over https.
//
// Log lines:
//   "Trevlin: issue report request failed: <description>"   no answer; the status is then none
//   "Trevlin: warning: issue report sent over plain http, unencrypted"
//                                                            each time the endpoint is an http
//                                                            URL (only an override can be)
#pragma once

#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "trevlin/IssueReport.h"

#include <functional>
#include <optional>
#include <string>

namespace trevlin {

class IssueReportSender {
public:
    using Completion = std::function<void(std::optional<int> httpStatus)>;

    IssueReportSender(HttpClient& http, Log& log, Seconds timeout = IssueReport::timeout)
        : http_(http), log_(log), timeout_(timeout) {}

    /// Posts `body` to `url`; `completion` runs once, on the main queue, with the status of the
    /// answer or nothing when there was none.
    void post(std::string body, const std::string& url, Completion completion);

private:
    HttpClient& http_;
    Log& log_;
    Seconds timeout_;
};

} // namespace trevlin
