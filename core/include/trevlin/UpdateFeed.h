// The update feed ("latest.json"): parsing and validation of the small JSON document that
// announces the newest build. A feed is all or nothing: any missing key, wrong type or refused
// link makes the whole document invalid.
#pragma once

#include "trevlin/Deployment.h"
#include "trevlin/OSVersion.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trevlin {

struct UpdateFeed {
    std::string version;                 // display version, trimmed, never empty
    std::int64_t build = 0;              // compared with the running build; never negative
    std::string url;                     // download page or file, as received; passed allowedURL
    std::string sha256;                  // 64 hex digits as received; carried, not used
    std::optional<std::string> notesURL; // release notes; passed allowedURL
    std::optional<OSVersion> minOS;      // oldest OS version the build runs on

    bool operator==(const UpdateFeed&) const = default;

    // The only hosts a feed may link to, lower case.
    static constexpr std::array<std::string_view, 2> allowedHosts{Deployment::downloadHost,
                                                                  Deployment::webHost};

    // The validated feed, or nothing for any malformed or unsafe document. Never throws.
    static std::optional<UpdateFeed> parse(std::string_view data);

    // The text when it is an https URL on one of allowedHosts without a user name or password;
    // nothing otherwise. A feed pointing anywhere else is treated as invalid, since its link
    // would be opened in the user's browser.
    static std::optional<std::string> allowedURL(std::string_view text);
};

} // namespace trevlin
