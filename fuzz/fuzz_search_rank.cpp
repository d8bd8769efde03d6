// Arbitrary bytes as query, item texts, remembered choice and labels through the ranking, the
// Fast Search arrangement and the label bookkeeping: nothing may crash, and the arrangement
// must keep every item.
#include "trevlin/FastSearch.h"
#include "trevlin/FastSearchLabels.h"
#include "trevlin/SearchRanker.h"
#include "trevlin/TextServices.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Splits the input at 0x00 bytes into fields; the first byte (when present) carries flags.
std::vector<std::string_view> fields(std::string_view data) {
    // k NUL bytes give k + 1 fields, empty ones included, so even empty data yields one field. The
    // loop runs to i == size to emit the last field.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= data.size(); ++i) {
        if (i == data.size() || data[i] == '\0') {
            out.push_back(data.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trevlin;
    // With no bytes there is no flag byte, so the input is skipped.
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<std::string_view> parts = fields(rest);

    // The query is the first field. Later fields pair up as app name and title, at most 64 items,
    // and an unpaired last field is dropped.
    const std::string_view query = parts[0];
    std::vector<SwitcherItem> items;
    for (std::size_t i = 1; i + 1 < parts.size() && items.size() < 64; i += 2) {
        // The item index i / 2 plus flags picks every fifth item as windowless. With flags 0, i =
        // 1 gives 0 % 5, so it is windowless, while i = 3 gives 1.
        const bool windowless = (i / 2 + flags) % 5 == 0;
        // The small moduli make window IDs, pids and lastUsed values repeat across items, so ties
        // and duplicate IDs occur.
        items.emplace_back(SwitcherItem::Fields{
            .windowID = windowless
                            ? std::nullopt
                            : std::optional<std::uint32_t>(static_cast<std::uint32_t>(i % 7)),
            .pid = static_cast<std::int32_t>(i % 3),
            .appID = std::string(parts[i].substr(0, 3)),
            .appName = std::string(parts[i]),
            .title = std::string(parts[i + 1]),
            .lastUsed = static_cast<std::int64_t>((i * 31 + flags) % 11),
            .number = std::nullopt,
        });
    }
    // Flag bits: 1 allows mismatches, 2 adds a remembered choice, and 4 gives that choice a window
    // ID.
    const bool allowMismatch = (flags & 1) != 0;

    const auto ranked = SearchRanker::rank(items, query, allowMismatch);
    if (ranked.size() > items.size()) std::abort();

    std::optional<FastSearchChoice> remembered;
    if (flags & 2) {
        // Taking the first item's appID prefix lets the choice name an existing app; without items
        // it falls back to the query.
        const std::string_view appID = parts.size() > 1 ? parts[1].substr(0, 3) : query;
        remembered =
            FastSearchChoice{std::string(appID),
                             (flags & 4) ? std::optional<std::uint32_t>(flags % 7) : std::nullopt,
                             std::string(query)};
    }
    const auto results = FastSearch::arrange(items, query, remembered, allowMismatch);
    // Arranging must count exactly the matches the ranker finds for the same items, query and
    // mismatch flag.
    if (results.matchCount != static_cast<int>(ranked.size())) std::abort();
    if (results.items.size() > items.size()) std::abort();

    // The JSON form of a choice and the typed-text key must survive any text.
    if (remembered) {
        // Only the absence of crashes is checked here; the decoded values are discarded.
        const auto text = remembered->toJsonText();
        (void)FastSearchChoice::fromJsonText(text);
    }
    (void)FastSearchChoice::fromJsonText(query);

    const std::string key = FastSearch::typedTextKey(query);
    FastSearch::Choices choices;
    if (remembered) choices.emplace(key, *remembered);
    FastSearchLabels::Labels labels;
    // Up to seven assignments chain on the previous labels, each pairing neighbouring fields as
    // key and appID.
    for (std::size_t i = 1; i < parts.size() && i < 8; ++i) {
        labels = FastSearchLabels::assigning(parts[i], parts[i - 1], labels);
    }
    // Finally the typed-text key is labelled with the remembered appID, or an empty one.
    labels = FastSearchLabels::assigning(key, remembered ? remembered->appID : "", labels);
    (void)FastSearchLabels::current(labels, choices);
    (void)TextServices::characterCount(query);
    (void)TextServices::trimmed(query);
    return 0;
}
