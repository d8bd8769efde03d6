// The outcome of scoring one candidate: a score and the kind of match that produced it.
#pragma once

#include <compare>
#include <string_view>

namespace trevlin {

enum class MatchKind { exact, prefix, substring, acronym, alignment };

constexpr std::string_view matchKindName(MatchKind kind) {
    switch (kind) {
    case MatchKind::exact:
        return "exact";
    case MatchKind::prefix:
        return "prefix";
    case MatchKind::substring:
        return "substring";
    case MatchKind::acronym:
        return "acronym";
    case MatchKind::alignment:
        return "alignment";
    }
    return "";
}

/// Results rank by score alone; the kind only says how the score came about.
struct ScoredMatch {
    double score = 0.0;
    MatchKind kind = MatchKind::exact;

    friend bool operator==(const ScoredMatch& a, const ScoredMatch& b) {
        return a.score == b.score;
    }
    friend std::partial_ordering operator<=>(const ScoredMatch& a, const ScoredMatch& b) {
        return a.score <=> b.score;
    }
};

} // namespace trevlin
