// Values that belong to a deployment of Trevlin rather than to its logic: where the update feed
// lives, which hosts a feed may link to, where issue reports go and the support address. A
// packager shipping under another domain changes them here and nowhere else; the tests check
// that they stay consistent with the rules that use them.
#pragma once

#include <string_view>

namespace trevlin::Deployment {

// The update feed: an https URL on the download host whose path is "/latest.json".
inline constexpr std::string_view updateFeedURL = "https://updates.trevlin.app/latest.json";

// The two hosts a feed's download and release-notes links may point to: the feed's own download
// host and the product's web domain. Lower case.
inline constexpr std::string_view downloadHost = "updates.trevlin.app";
inline constexpr std::string_view webHost = "trevlin.app";

// The issue report endpoint: an https URL on the product's API host with the path "/report".
inline constexpr std::string_view reportEndpoint = "https://api.trevlin.app/report";

// Offered in every issue-report failure message as the fallback.
inline constexpr std::string_view supportEmail = "support@trevlin.app";

} // namespace trevlin::Deployment
