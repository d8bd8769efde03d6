// One POST of an issue report.
#include "report/IssueReportSender.h"

#include "trevlin/WebURL.h"

namespace trevlin {

// The request captures the parsed host only when the URL parses; an unparsable URL is still sent,
// but without a redirect host list and without the plain-http warning.
void IssueReportSender::post(std::string body, const std::string& url, Completion completion) {
    HttpRequest request;
    request.method = HttpRequest::Method::post;
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = std::move(body);
    request.timeout = timeout_;
    if (const auto endpoint = WebURL::parse(url)) {
        request.redirectHosts = {endpoint->host};
        if (endpoint->isPlainHttp()) {
            log_.write("Trevlin: warning: issue report sent over plain http, unencrypted");
        }
    }
    // The callback captures this Log reference rather than `this`, so only the Log, not the
    // sender, has to live until the answer arrives.
    Log& log = log_;
    http_.send(std::move(request), [&log, completion = std::move(completion)](HttpResult result) {
        // A transport failure yields no status; any answer, whatever its code, hands its status
        // on.
        if (const auto* failure = std::get_if<HttpFailure>(&result)) {
            log.write("Trevlin: issue report request failed: " + failure->description);
            completion(std::nullopt);
            return;
        }
        completion(std::get<HttpResponse>(result).status);
    });
}

} // namespace trevlin
