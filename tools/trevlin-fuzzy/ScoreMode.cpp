// Scores query/candidate pairs with the switcher's matcher configuration.
#include "ScoreMode.h"

#include "fuzzy/FuzzyMatcher.h"
#include "trevlin/MatcherConfig.h"
#include "trevlin/SearchRanker.h"
#include "trevlin/TextServices.h"

#include <array>
#include <cstdio>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace trevlin::tool {

namespace {

// The number of tab-separated fields a line must have: query, candidate, allowMismatch.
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
    // Only the first three fields are stored, but every field is counted in `found`, so the error
    // can report the real count; "a\tb\t1\tx" gives found 4.
    std::array<std::string_view, fieldCount> fields;
    std::size_t found = 0;
    std::size_t start = 0;
    while (true) {
        // A line without a tab yields one field, the whole line; an empty line yields one empty
        // field, so found is 1 and the line is malformed. A trailing tab adds an empty last field.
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
    // The views point into `line`, so the request is valid only while the caller's line string is
    // alive; in runScoreMode it lives through the whole iteration.
    return ScoreRequest{fields[0], fields[1], fields[2] == "1"};
}

std::string formatResult(const std::optional<ScoredMatch>& match) {
    if (!match) return "none";
    char score[32];
    // Four decimals, e.g. a score of 0.5 prints "0.5000", followed by a space and the match kind's
    // name.
    std::snprintf(score, sizeof score, "%.4f", match->score);
    return std::string(score) + " " + std::string(matchKindName(match->kind));
}

} // namespace

int runScoreMode(std::istream& in, std::ostream& out, std::ostream& err) {
    ScoringBuffer buffer = FuzzyMatcher::makeBuffer();
    bool malformed = false;
    std::string line;
    for (std::size_t lineNumber = 1; std::getline(in, line); ++lineNumber) {
        std::string_view text(line);
        // One trailing carriage return is dropped, so CRLF input parses like LF input.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        ParseError error;
        const auto request = parseLine(text, error);
        if (!request) {
            err << "error: line " << lineNumber << ": " << error.reason << '\n';
            // A malformed line still prints "none", so output lines stay one-to-one with input
            // lines.
            out << "none\n";
            malformed = true;
            continue;
        }
        // The same rule the switcher's ranking applies: one mismatch is forgiven only once the
        // trimmed query is long enough.
        const std::string_view query = TextServices::trimmed(request->query);
        const bool mismatch = request->allowMismatch && TextServices::characterCount(query) >=
                                                            SearchRanker::minimumLengthForMismatch;
        // The matcher is built for each line because the mismatch budget, 1 or 0, can differ from
        // line to line.
        const FuzzyMatcher matcher{searchMatchConfigWithBudget(mismatch ? 1 : 0)};
        const FuzzyQuery prepared = matcher.prepare(query);
        // Only the query is trimmed; the candidate is scored as given. The scoring buffer is
        // reused across all lines.
        out << formatResult(FuzzyMatcher::score(request->candidate, prepared, buffer)) << '\n';
    }
    out.flush();
    // Every line is processed even after a malformed one; only the exit status reports it.
    return malformed ? 2 : 0;
}

} // namespace trevlin::tool
