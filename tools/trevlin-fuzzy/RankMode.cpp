// The --rank mode: reads items, ranks them with the switcher's ranking, prints the kept ones.
#include "RankMode.h"

#include "trevlin/SearchRanker.h"
#include "trevlin/SwitcherItem.h"

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace trevlin::tool {

namespace {

struct RankArguments {
    std::string_view query;
    bool allowMismatch = true;
};

std::optional<RankArguments> parseArguments(std::span<const std::string_view> arguments,
                                            std::ostream& err) {
    if (arguments.empty()) {
        err << "error: --rank needs a QUERY\n";
        return std::nullopt;
    }
    // The first argument is always the query, so that queries starting with "-" work.
    RankArguments parsed{arguments[0]};
    for (const std::string_view argument : arguments.subspan(1)) {
        if (argument == "--no-mismatch") {
            parsed.allowMismatch = false;
        } else {
            err << "error: unexpected argument " << argument << " after the query\n";
            return std::nullopt;
        }
    }
    return parsed;
}

std::vector<SwitcherItem> readItems(std::istream& in) {
    std::vector<std::pair<std::string, std::string>> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos) {
            lines.emplace_back(line, std::string());
        } else {
            lines.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        }
    }
    // The first line is the most recent, so it gets the largest stamp.
    std::vector<SwitcherItem> items;
    items.reserve(lines.size());
    const auto count = static_cast<std::int64_t>(lines.size());
    for (std::int64_t i = 0; i < count; ++i) {
        auto& [appName, title] = lines[static_cast<std::size_t>(i)];
        std::string appID = appName;
        items.emplace_back(SwitcherItem::Fields{
            .windowID = static_cast<std::uint32_t>(i + 1),
            .pid = static_cast<std::int32_t>(i + 1),
            .appID = std::move(appID),
            .appName = std::move(appName),
            .title = std::move(title),
            .lastUsed = count - i,
            .number = std::nullopt,
        });
    }
    return items;
}

} // namespace

int runRankMode(std::span<const std::string_view> arguments, std::istream& in, std::ostream& out,
                std::ostream& err) {
    const std::optional<RankArguments> parsed = parseArguments(arguments, err);
    if (!parsed) {
        err << "usage: trevlin-fuzzy --rank QUERY [--no-mismatch]\n";
        return 2;
    }
    const std::vector<SwitcherItem> items = readItems(in);
    for (const SwitcherItem& item :
         SearchRanker::rank(items, parsed->query, parsed->allowMismatch)) {
        out << item.appName << '\t' << item.title << '\n';
    }
    out.flush();
    return 0;
}

} // namespace trevlin::tool
