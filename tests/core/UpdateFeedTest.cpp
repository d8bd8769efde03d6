// Versions, feed validation and the link rule of the update feed.
#include "trevlin/UpdateFeed.h"

#include "trevlin/OSVersion.h"
#include "trevlin/UpdateCheck.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace trevlin {
namespace {

using nlohmann::json;

// Sixty-four hexadecimal characters in both cases, so the tests can show that case is kept and
// that one character fewer or more is refused.
const std::string sha = "0123456789abcdefABCDEF0123456789abcdef0123456789ABCDEF0123456789";

// Each failing case below changes exactly one key of this feed, so a refusal can only come from
// that key. The spaces and newline around the version are trimmed by the parse, giving "1.4.0".
json validFeed() {
    return {{"version", "  1.4.0\n"},
            {"build", 42},
            {"url", "https://updates.trevlin.app/Trevlin-1.4.0.zip"},
            {"sha256", sha},
            {"notes_url", "https://trevlin.app/releases/1.4.0"},
            {"min_os", "14.2"},
            {"channel", "stable"}};
}

// Serialises the object first, so the feed goes through the same text parse a downloaded feed
// would.
std::optional<UpdateFeed> parsed(const json& document) {
    return UpdateFeed::parse(document.dump());
}

TEST(OSVersion, Parse) {
    struct Case {
        const char* text;
        std::optional<OSVersion> version;
    };
    // Two or three numeric pieces are needed, with no sign or surrounding space. Leading zeros
    // read as plain numbers, and a piece too large for the integer type refuses the whole text.
    // "14." fails because, once its empty piece is skipped, only one piece is left.
    const Case cases[] = {
        {"14.2", OSVersion{14, 2, 0}},
        {"14.2.1", OSVersion{14, 2, 1}},
        {"014.02", OSVersion{14, 2, 0}},
        {"14..2", OSVersion{14, 2, 0}}, // empty pieces are skipped
        {"14", std::nullopt},
        {"14.", std::nullopt},
        {"14.x", std::nullopt},
        {"14.2.beta", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"+14.2", std::nullopt},
        {"-1.2", std::nullopt},
        {" 14.2", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999.1", std::nullopt},
    };
    for (const Case& c : cases) {
        // The quotes make empty and space-led texts visible in a failure message.
        EXPECT_EQ(OSVersion::parse(c.text), c.version) << '"' << c.text << '"';
    }
}

TEST(OSVersion, OrderAndText) {
    // Comparison goes piece by piece from the left, so 13.9.9 sorts before 14.0.0 although its
    // later pieces are larger.
    const OSVersion ascending[] = {{13, 9, 9}, {14, 0, 0}, {14, 0, 1}, {14, 1, 0}, {15, 0, 0}};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        EXPECT_LT(ascending[i], ascending[i + 1]) << i;
        // The reverse check fails any comparison that would call two different versions each less
        // than the other.
        EXPECT_FALSE(ascending[i + 1] < ascending[i]) << i;
    }
    // A zero patch piece is dropped from the text and a nonzero one kept, so "14.2" reads back
    // unchanged.
    EXPECT_EQ((OSVersion{14, 0, 0}).description(), "14.0");
    EXPECT_EQ((OSVersion{14, 2, 1}).description(), "14.2.1");
    EXPECT_EQ(OSVersion::parse("14.2")->description(), "14.2");
}

TEST(UpdateFeed, ParsesAValidFeed) {
    const auto feed = parsed(validFeed());
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->version, "1.4.0");
    EXPECT_EQ(feed->build, 42);
    EXPECT_EQ(feed->url, "https://updates.trevlin.app/Trevlin-1.4.0.zip");
    EXPECT_EQ(feed->sha256, sha); // case kept as received
    EXPECT_EQ(feed->notesURL, "https://trevlin.app/releases/1.4.0");
    // A two-piece min_os gets a zero patch piece.
    EXPECT_EQ(feed->minOS, (OSVersion{14, 2, 0}));
}

// Only notes_url and min_os may be missing or JSON null; a null version is refused in the next
// test.
TEST(UpdateFeed, OptionalKeysMayBeAbsentOrNull) {
    json document = validFeed();
    document.erase("notes_url");
    document["min_os"] = nullptr;
    const auto feed = parsed(document);
    ASSERT_TRUE(feed);
    EXPECT_FALSE(feed->notesURL);
    EXPECT_FALSE(feed->minOS);
}

TEST(UpdateFeed, AnyBadFieldInvalidatesTheWholeFeed) {
    struct Case {
        const char* why;
        const char* key;
        json value; // null with erase = true removes the key
        bool erase;
    };
    // build must be a non-negative JSON integer within signed 64 bits, so 2^63 is one past the
    // limit. The url must be https on an allowed host with no user info; a host that merely begins
    // with an allowed one, or hides behind user info, is refused. A version of only whitespace, a
    // non-ASCII space included, counts as missing.
    const Case cases[] = {
        {"no version", "version", nullptr, true},
        {"no build", "build", nullptr, true},
        {"no url", "url", nullptr, true},
        {"no sha256", "sha256", nullptr, true},
        {"null version", "version", nullptr, false},
        {"numeric version", "version", 14, false},
        {"blank version", "version", " \n\t\u3000", false},
        {"string build", "build", "42", false},
        {"fractional build", "build", 42.5, false},
        {"negative build", "build", -1, false},
        {"build beyond 64 bits signed", "build", 9223372036854775808ULL, false},
        {"http url", "url", "http://updates.trevlin.app/x.zip", false},
        {"foreign host", "url", "https://evil.example/x.zip", false},
        {"lookalike host", "url", "https://updates.trevlin.app.evil.example/x", false},
        {"user name", "url", "https://bob@updates.trevlin.app/x.zip", false},
        {"user and password", "url", "https://bob:pw@trevlin.app/x.zip", false},
        {"host hidden behind user info", "url", "https://trevlin.app@evil.example/", false},
        {"not a url", "url", "updates.trevlin.app/x.zip", false},
        {"short sha", "sha256", sha.substr(1), false},
        {"long sha", "sha256", sha + "0", false},
        {"non-hex sha", "sha256", "g" + sha.substr(1), false},
        {"refused notes url", "notes_url", "https://evil.example/notes", false},
        {"numeric notes url", "notes_url", 3, false},
        {"one-piece min_os", "min_os", "14", false},
        {"beta min_os", "min_os", "14.2.beta", false},
        {"numeric min_os", "min_os", 14.2, false},
    };
    for (const Case& c : cases) {
        // A fresh copy each round keeps every earlier change out of the next case.
        json document = validFeed();
        if (c.erase) {
            document.erase(c.key);
        } else {
            document[c.key] = c.value;
        }
        EXPECT_FALSE(parsed(document)) << c.why;
    }
}

// Anything but one whole JSON object is refused: empty or truncated text, arrays and scalars,
// trailing content, or leading bytes that are not valid UTF-8.
TEST(UpdateFeed, MalformedDocumentsAreNoFeed) {
    for (const char* data :
         {"", "{", "[]", "null", "42", "\"feed\"", "{\"version\":}", "{} trailing", "\xff\xfe{}"}) {
        EXPECT_FALSE(UpdateFeed::parse(data)) << data;
    }
    const std::string valid = validFeed().dump();
    EXPECT_FALSE(UpdateFeed::parse(valid + "x"));
    // Whitespace around the object is accepted, while any other trailing character is not.
    EXPECT_TRUE(UpdateFeed::parse(" \n" + valid + "\n"));
}

TEST(UpdateFeed, AllowedURL) {
    struct Case {
        const char* text;
        bool allowed;
    };
    // A URL passes only with the https scheme, a host equal to an allowed host compared in lower
    // case, and no user info. Ports, queries and fragments are fine; a subdomain, a trailing dot,
    // a missing authority, a space anywhere and a leading space are not.
    const Case cases[] = {
        {"https://updates.trevlin.app/latest.json", true},
        {"https://trevlin.app/", true},
        {"HTTPS://Updates.TREVLIN.app/x", true}, // scheme and host compare in lower case
        {"https://trevlin.app:8443/x?y=1#z", true},
        {"http://trevlin.app/", false},
        {"ftp://trevlin.app/", false},
        {"https://www.trevlin.app/", false},
        {"https://trevlin.app./", false},
        {"https://@trevlin.app/", false}, // empty user info is still user info
        {"https://:pw@trevlin.app/", false},
        {"https:///x", false},
        {"https:trevlin.app", false},
        {"//trevlin.app/x", false},
        {"https://trevlin.app/a b", false},
        {" https://trevlin.app/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const auto url = UpdateFeed::allowedURL(c.text);
        EXPECT_EQ(url.has_value(), c.allowed) << c.text;
        if (url) {
            // On success the input is handed back as given, not in a lowered or normalised form.
            EXPECT_EQ(*url, c.text);
        }
    }
    // The length of 22 keeps the NUL and the final x in the view; the first 20 bytes alone would
    // pass, so the rule must look at the full length.
    EXPECT_FALSE(UpdateFeed::allowedURL(std::string_view("https://trevlin.app/\0x", 22)));
}

// The deployment values must agree with the rules that use them, whatever a packager sets.
TEST(UpdateFeed, DeploymentFeedURLPassesItsOwnRule) {
    const std::string_view url = UpdateCheck::feedURL;
    EXPECT_TRUE(UpdateFeed::allowedURL(url));
    EXPECT_TRUE(url.starts_with("https://"));
    EXPECT_TRUE(url.ends_with("/latest.json"));
    // The first two allowed hosts must differ, so both entries cannot be set to the same value.
    EXPECT_NE(UpdateFeed::allowedHosts[0], UpdateFeed::allowedHosts[1]);
}

} // namespace
} // namespace trevlin
