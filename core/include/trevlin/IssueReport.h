// The issue report's fixed values, the plausibility rule for the optional reply address, and the
// choice of the endpoint a report is posted to.
#pragma once

#include "trevlin/Deployment.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trevlin::IssueReport {

inline constexpr std::string_view supportEmail = Deployment::supportEmail;
inline constexpr std::string_view defaultEndpoint = Deployment::reportEndpoint;
// User-defaults key of an endpoint that replaces the default, for testing against another server.
inline constexpr std::string_view endpointOverrideKey = "TrevlinReportURL";
inline constexpr double timeout = 15;                 // seconds
inline constexpr std::size_t maxMessageLength = 5000; // UTF-16 code units of the trimmed message
inline constexpr std::size_t maxEmailLength = 254;    // characters
inline constexpr std::size_t maxAppVersionLength = 40;
inline constexpr std::size_t maxOSVersionLength = 80;
inline constexpr std::size_t maxBuildLength = 40;
inline constexpr std::size_t maxBodyBytes = 16384;

// A cheap shape check, not a validation: at most 254 characters, no white space, one "@" with
// something before it, and a domain of two or more non-empty dot-separated labels whose last
// label has at least two characters.
bool isPlausibleEmail(std::string_view text);

// The URL to post to. An override (trimmed) is used when it is an http or https URL with a host
// and no user name or password; anything else falls back to defaultEndpoint. Plain http is
// allowed for a staging server; the sender logs a warning whenever a report goes that way.
std::string endpoint(std::optional<std::string_view> override);

} // namespace trevlin::IssueReport
