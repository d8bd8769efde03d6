// Parsing and validation of the update feed.
#include "trevlin/UpdateFeed.h"

#include "IssueReportText.h"
#include "trevlin/WebURL.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace trevlin {

namespace {

// Reads an optional string field: absent and null both mean "not given". Returns false when the
// key holds anything but a string.
bool optionalString(const nlohmann::json& object, const char* key,
                    std::optional<std::string>& out) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return true;
    // When the key is absent or null, out is left untouched.
    if (!found->is_string()) return false;
    out = found->get<std::string>();
    return true;
}

// Returns a pointer into the document, valid only while the document lives. The pointer is null
// when the key is absent or holds anything but a string, null included.
const std::string* requiredString(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return nullptr;
    return found->get_ptr<const std::string*>();
}

// Requires exactly 64 hex digits in either case. The parser stores the text as given and does not
// lowercase it.
bool isSha256(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// Every check must pass. One failing field rejects the whole feed rather than giving a partial
// one.
std::optional<UpdateFeed> parseDocument(std::string_view data) {
    // With exceptions off, malformed JSON gives a discarded value, which fails the object test
    // below.
    const nlohmann::json document = nlohmann::json::parse(data.begin(), data.end(), nullptr,
                                                          /*allow_exceptions=*/false);
    if (!document.is_object()) return std::nullopt;

    const std::string* version = requiredString(document, "version");
    const std::string* url = requiredString(document, "url");
    const std::string* sha256 = requiredString(document, "sha256");
    const auto build = document.find("build");
    // The build must be a JSON integer; 42.0 or "42" is rejected.
    if (version == nullptr || url == nullptr || sha256 == nullptr || build == document.end() ||
        !build->is_number_integer()) {
        return std::nullopt;
    }
    std::optional<std::string> notesText;
    std::optional<std::string> minOSText;
    // notes_url and min_os may be missing or null, but a present value of another type rejects the
    // feed.
    if (!optionalString(document, "notes_url", notesText) ||
        !optionalString(document, "min_os", minOSText)) {
        return std::nullopt;
    }

    UpdateFeed feed;
    // A version that trims to empty is rejected.
    feed.version = std::string(IssueReportText::trimmed(*version));
    if (feed.version.empty()) return std::nullopt;

    // A build beyond the signed range cannot be compared with ours; treat it as malformed.
    if (build->is_number_unsigned()) {
        const auto value = build->get<std::uint64_t>();
        // For example, 2^63 fits uint64 but not int64, so it is rejected.
        if (value > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        feed.build = static_cast<std::int64_t>(value);
    } else {
        feed.build = build->get<std::int64_t>();
    }
    // After this check, feed.build is never negative.
    if (feed.build < 0) return std::nullopt;

    auto allowed = UpdateFeed::allowedURL(*url);
    if (!allowed) return std::nullopt;
    feed.url = std::move(*allowed);

    if (!isSha256(*sha256)) return std::nullopt;
    feed.sha256 = *sha256;

    if (notesText) {
        // A notes URL that is given but not allowed rejects the whole feed instead of just
        // dropping the notes.
        feed.notesURL = UpdateFeed::allowedURL(*notesText);
        if (!feed.notesURL) return std::nullopt;
    }
    if (minOSText) {
        feed.minOS = OSVersion::parse(*minOSText);
        if (!feed.minOS) return std::nullopt;
    }
    return feed;
}

} // namespace

// The URL must parse, use https, carry no user info, and have a host exactly in allowedHosts;
// WebURL::parse lowercases the host first. The accepted text is returned as it came, not in
// normalized form.
std::optional<std::string> UpdateFeed::allowedURL(std::string_view text) {
    const std::optional<WebURL> url = WebURL::parse(text);
    if (!url || !url->isHttps() || url->hasUserInfo ||
        std::find(allowedHosts.begin(), allowedHosts.end(), url->host) == allowedHosts.end()) {
        return std::nullopt;
    }
    return std::string(text);
}

// Wraps parseDocument so that any nlohmann exception, for example from a get call, becomes
// nullopt.
std::optional<UpdateFeed> UpdateFeed::parse(std::string_view data) {
    try {
        return parseDocument(data);
    } catch (const nlohmann::json::exception&) {
        // Only reachable through a library surprise; an unreadable feed is simply no feed.
        return std::nullopt;
    }
}

} // namespace trevlin
