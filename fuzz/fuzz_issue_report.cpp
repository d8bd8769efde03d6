// Arbitrary texts in every field of an issue report: validation, encoding, endpoint choice and
// the cooldown never throw or crash, and a body that is produced is always sendable JSON.
#include "trevlin/IssueReport.h"
#include "trevlin/IssueReportCooldown.h"
#include "trevlin/IssueReportDraft.h"
#include "trevlin/IssueReportEnvironment.h"
#include "trevlin/IssueReportOutcome.h"

#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// __builtin_trap fires regardless of NDEBUG, so libFuzzer reports any broken invariant as a crash.
void require(bool condition) {
    if (!condition) __builtin_trap();
}

bool startsWithHttp(const std::string& url) {
    std::string scheme = url.substr(0, url.find(':'));
    for (char& c : scheme)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return scheme == "http" || scheme == "https";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trevlin;
    // FuzzedDataProvider hands out bytes in call order, so reordering these calls changes what
    // every saved corpus input means.
    FuzzedDataProvider input(data, size);
    const std::string appVersion = input.ConsumeRandomLengthString(120);
    const std::string osVersion = input.ConsumeRandomLengthString(200);
    const std::string build = input.ConsumeRandomLengthString(120);
    const std::string override = input.ConsumeRandomLengthString(200);
    const std::string email = input.ConsumeRandomLengthString(400);
    const int status = input.ConsumeIntegral<int>();
    const double now = input.ConsumeFloatingPoint<double>();
    std::vector<double> sent;
    // Reads up to eight timestamps, but only while more than 64 bytes remain, so the message still
    // receives input.
    for (int i = 0; i < 8 && input.remaining_bytes() > 64; ++i) {
        sent.push_back(input.ConsumeFloatingPoint<double>());
    }
    const std::string message = input.ConsumeRemainingBytesAsString();

    // Even from empty or arbitrary input, the environment must fill the app and OS versions, and a
    // build that is present must not be empty.
    const IssueReportEnvironment environment(appVersion, osVersion, build);
    require(!environment.appVersion.empty() && !environment.osVersion.empty());
    require(!environment.build || !environment.build->empty());

    const IssueReportDraft draft{message, email};
    const auto problem = draft.problem();
    const auto body = draft.requestBody(environment);
    // A body string may exist only when the draft reports no problem. It must fit maxBodyBytes and
    // decode to an object of exactly five keys with a non-empty message string.
    if (const auto* bytes = std::get_if<std::string>(&body)) {
        require(!problem);
        require(bytes->size() <= IssueReport::maxBodyBytes);
        const auto decoded = nlohmann::json::parse(*bytes, nullptr, false);
        require(decoded.is_object() && decoded.size() == 5);
        require(decoded["message"].is_string() && !decoded["message"].get<std::string>().empty());
    } else {
        const IssueReportProblem refused = std::get<IssueReportProblem>(body);
        // A refusal without a draft problem can only be tooLarge, and every refusal must have
        // message text.
        require(problem ? refused == *problem : refused == IssueReportProblem::tooLarge);
        require(!trevlin::message(refused).empty());
    }
    // The result is ignored; this call must only not crash on arbitrary text.
    IssueReport::isPlausibleEmail(email);

    const std::string endpoint = IssueReport::endpoint(override);
    // The override must either fall back to the default endpoint or produce an http or https URL.
    require(endpoint == IssueReport::defaultEndpoint || startsWithHttp(endpoint));

    require(!IssueReportOutcome(status).message().empty());

    const auto decision = IssueReportCooldown::check(sent, now);
    if (decision.kind == IssueReportCooldown::Decision::Kind::wait) {
        require(!IssueReportCooldown::message(decision.until, now).empty());
    }
    // Recording a send adds at most one timestamp to the list.
    require(IssueReportCooldown::record(sent, now).size() <= sent.size() + 1);
    // An arbitrary second time is consumed here, and this call must only not crash.
    IssueReportCooldown::message(now, input.ConsumeFloatingPoint<double>());
    return 0;
}
