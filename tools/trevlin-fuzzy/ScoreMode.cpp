// Scores query/candidate pairs with the switcher's matcher configuration.
#include "ScoreMode.h"

#include "TextServices.h"
#include "fuzzy/FuzzyMatcher.h"

#include <array>
#include <cstdio>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace trevlin::tool {

namespace {

// One mismatch is forgiven only once the trimmed query has this many characters.
constexpr std::size_t minimumLengthForMismatch = 4;
constexpr std::size_t fieldCount = 3;

struct ScoreRequest {
    std::string_view query;
    std::string_view candidate;
    bool allowMismatch = false;
};

struct ParseError {
    std::string reason;
};

// Splits on tabs; exactly three fields, the last "0" or "1".
std::optional<ScoreRequest> parseLine(std::string_view line, ParseError& error) {
    std::array<std::string_view, fieldCount> fields;
    std::size_t found = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        const std::string_view field =
            line.substr(start, tab == std::string_view::npos ? line.npos : tab - start);
        if (found < fieldCount) fields[found] = field;
        ++found;
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (found != fieldCount) {
        error.reason = "expected 3 tab-separated fields (query, candidate, allowMismatch), found " +
                       std::to_string(found);
        return std::nullopt;
    }
    if (fields[2] != "0" && fields[2] != "1") {
        error.reason = "allowMismatch must be 0 or 1";
        return std::nullopt;
    }
    return ScoreRequest{fields[0], fields[1], fields[2] == "1"};
}

// The matcher configuration the switcher ranks with.
MatchConfig switcherConfig(bool mismatch) {
    EditDistanceConfig ed;
    ed.maxEditDistance = mismatch ? 1 : 0;
    ed.longQueryMaxEditDistance = ed.maxEditDistance;
    ed.longQueryThreshold = 13;
    ed.prefixWeight = 1.5;
    ed.substringWeight = 1.0;
    ed.wordBoundaryBonus = 0.1;
    ed.consecutiveBonus = 0.05;
    ed.gapPenalty = GapPenalty::affine(0.03, 0.005);
    ed.firstMatchBonus = 0.15;
    ed.firstMatchBonusRange = 10;
    ed.lengthPenalty = 0.003;
    ed.acronymWeight = 1.0;
    ed.isSubsequenceMatchingEnabled = true;
    return MatchConfig{0.3, ed};
}

std::string formatResult(const std::optional<ScoredMatch>& match) {
    if (!match) return "none";
    char score[32];
    std::snprintf(score, sizeof score, "%.4f", match->score);
    return std::string(score) + " " + std::string(matchKindName(match->kind));
}

} // namespace

int runScoreMode(std::istream& in, std::ostream& out, std::ostream& err) {
    GraphemeCounter graphemes;
    if (!graphemes.isAvailable()) {
        err << "error: ICU character break iterator unavailable\n";
        return 1;
    }
    ScoringBuffer buffer = FuzzyMatcher::makeBuffer();
    bool malformed = false;
    std::string line;
    for (std::size_t lineNumber = 1; std::getline(in, line); ++lineNumber) {
        std::string_view text(line);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        ParseError error;
        const auto request = parseLine(text, error);
        if (!request) {
            err << "error: line " << lineNumber << ": " << error.reason << '\n';
            out << "none\n";
            malformed = true;
            continue;
        }
        const std::string_view query = trimQuery(request->query);
        const bool mismatch =
            request->allowMismatch &&
            graphemes.count(query, minimumLengthForMismatch) >= minimumLengthForMismatch;
        const FuzzyMatcher matcher{switcherConfig(mismatch)};
        const FuzzyQuery prepared = matcher.prepare(query);
        out << formatResult(FuzzyMatcher::score(request->candidate, prepared, buffer)) << '\n';
    }
    out.flush();
    return malformed ? 2 : 0;
}

} // namespace trevlin::tool
