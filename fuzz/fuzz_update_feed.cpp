// Arbitrary bytes as the update feed: parsing never throws or crashes, and whatever it accepts
// honours every rule a valid feed promises.
#include "trevlin/OSVersion.h"
#include "trevlin/UpdateCheck.h"
#include "trevlin/UpdateFeed.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

bool isSpaceAtEnd(unsigned char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trevlin;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto feed = UpdateFeed::parse(text)) {
        require(!feed->version.empty());
        require(!isSpaceAtEnd(feed->version.front()) && !isSpaceAtEnd(feed->version.back()));
        require(feed->build >= 0);
        require(feed->sha256.size() == 64);
        require(UpdateFeed::allowedURL(feed->url) == feed->url);
        require(!feed->notesURL || UpdateFeed::allowedURL(*feed->notesURL) == feed->notesURL);
        const OSVersion os{14, 0, 0};
        for (const bool manual : {false, true}) {
            if (const auto prompt = UpdateCheck::prompt(feed, feed->build - 1, os, manual, 7)) {
                require(!prompt->message("1.0").empty());
            }
        }
    }

    // The same bytes as a link and as a version.
    if (const auto url = UpdateFeed::allowedURL(text)) require(*url == text);
    if (const auto version = OSVersion::parse(text)) {
        require(OSVersion::parse(version->description()) == version);
    }
    return 0;
}
