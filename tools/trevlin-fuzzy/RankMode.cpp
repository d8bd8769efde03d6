// The --rank mode: ranks "appName<TAB>title" lines with the switcher's ranking, as a stream.
//
// The input may be millions of lines, so nothing is kept per line but what the ranking needs: a
// line is scored as it is read (its app name, its title, both joined, the best counting, exactly as
// SearchRanker scores an item), and only lines that match are kept, their text packed into large
// blocks with a score and a place per line. The lines arrive most recent first, so input order is
// recency order and a stable sort by score gives the ranking's order.
#include "RankMode.h"

#include "fuzzy/FuzzyMatcher.h"
#include "trevlin/SearchRanker.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace trevlin::tool {

namespace {

constexpr std::size_t readBlockSize = std::size_t{1} << 20;
constexpr std::size_t keptBlockSize = std::size_t{4} << 20;
// App names repeat from line to line; their scores are remembered, up to this many names.
constexpr std::size_t maxRememberedAppNames = 1 << 16;
constexpr std::size_t scoringQueryCapacity = 64;
constexpr std::size_t scoringCandidateCapacity = 256;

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

// Hands out the input's lines, read in large blocks. A line's view is writable and lasts until
// the next call.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(*in.rdbuf()), buffer_(readBlockSize) {}

    // The next line without its line break (and without a carriage return before it); none at
    // the end of the input. A last line without a line break still counts.
    std::optional<std::span<char>> next() {
        while (true) {
            char* const start = buffer_.data() + begin_;
            if (void* found = std::memchr(start, '\n', end_ - begin_)) {
                const auto length = static_cast<std::size_t>(static_cast<char*>(found) - start);
                begin_ += length + 1;
                return withoutCarriageReturn({start, length});
            }
            if (atEnd_) {
                if (begin_ == end_) return std::nullopt;
                const std::size_t length = end_ - begin_;
                begin_ = end_;
                return withoutCarriageReturn({start, length});
            }
            refill();
        }
    }

private:
    static std::span<char> withoutCarriageReturn(std::span<char> line) {
        if (!line.empty() && line.back() == '\r') return line.first(line.size() - 1);
        return line;
    }

    // Moves the unfinished line to the front (growing the buffer for a line longer than it) and
    // reads more after it.
    void refill() {
        const std::size_t pending = end_ - begin_;
        std::memmove(buffer_.data(), buffer_.data() + begin_, pending);
        begin_ = 0;
        end_ = pending;
        if (buffer_.size() - end_ < readBlockSize / 2) buffer_.resize(2 * buffer_.size());
        const std::streamsize got =
            in_.sgetn(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
        if (got <= 0) {
            atEnd_ = true;
        } else {
            end_ += static_cast<std::size_t>(got);
        }
    }

    std::streambuf& in_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
};

// The matching lines: their text ("appName<TAB>title<LF>") packed into blocks that never move,
// and per line its score and where its text starts.
class KeptLines {
public:
    void add(std::string_view appName, std::string_view title, double score) {
        const std::size_t length = appName.size() + title.size() + 2;
        if (blocks_.empty() || used_ + length > capacities_.back()) {
            // A line longer than a block gets a block of its own.
            capacities_.push_back(std::max(keptBlockSize, length));
            blocks_.push_back(std::make_unique<char[]>(capacities_.back()));
            used_ = 0;
        }
        char* at = blocks_.back().get() + used_;
        lines_.push_back({score, static_cast<std::uint32_t>(blocks_.size() - 1),
                          static_cast<std::uint32_t>(used_)});
        // An empty view may hold no pointer at all, which memcpy must not be given.
        if (!appName.empty()) std::memcpy(at, appName.data(), appName.size());
        at[appName.size()] = '\t';
        if (!title.empty()) std::memcpy(at + appName.size() + 1, title.data(), title.size());
        at[length - 1] = '\n';
        used_ += length;
    }

    // Best first; equal scores keep the input's order.
    void writeRanked(std::ostream& out) {
        std::stable_sort(lines_.begin(), lines_.end(),
                         [](const Line& a, const Line& b) { return a.score > b.score; });
        for (const Line& line : lines_) {
            // Every kept text ends with its line break, inside its block.
            const char* text = blocks_[line.block].get() + line.offset;
            const auto* end = static_cast<const char*>(
                std::memchr(text, '\n', capacities_[line.block] - line.offset));
            out.write(text, end - text + 1);
        }
    }

private:
    struct Line {
        double score;
        std::uint32_t block;
        std::uint32_t offset;
    };
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::size_t> capacities_;
    std::size_t used_ = 0;
    std::vector<Line> lines_;
};

// Scores a line as SearchRanker scores an item: the best of its app name, its title and both
// joined by a space; an empty name or title is not a candidate of its own.
class LineScorer {
public:
    explicit LineScorer(FuzzyQuery query)
        : query_(std::move(query)), buffer_(scoringQueryCapacity, scoringCandidateCapacity) {}

    std::optional<double> best(std::string_view appName, std::string_view title,
                               std::string_view joined) {
        double best = noMatch;
        if (!appName.empty()) best = appNameScore(appName);
        if (!title.empty()) best = std::max(best, score(title));
        best = std::max(best, score(joined));
        if (best == noMatch) return std::nullopt;
        return best;
    }

private:
    // Scores are at least the matcher's threshold (0.3).
    static constexpr double noMatch = -1.0;

    double score(std::string_view candidate) {
        const auto match = FuzzyMatcher::score(candidate, query_, buffer_);
        return match ? match->score : noMatch;
    }

    double appNameScore(std::string_view appName) {
        const auto known = appNames_.find(appName);
        if (known != appNames_.end()) return known->second;
        if (appNames_.size() >= maxRememberedAppNames) appNames_.clear();
        const double s = score(appName);
        appNames_.emplace(std::string(appName), s);
        return s;
    }

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    FuzzyQuery query_;
    ScoringBuffer buffer_;
    std::unordered_map<std::string, double, TextHash, std::equal_to<>> appNames_;
};

} // namespace

int runRankMode(std::span<const std::string_view> arguments, std::istream& in, std::ostream& out,
                std::ostream& err) {
    const std::optional<RankArguments> parsed = parseArguments(arguments, err);
    if (!parsed) {
        err << "usage: trevlin-fuzzy --rank QUERY [--no-mismatch]\n";
        return 2;
    }
    LineReader reader(in);
    const std::optional<FuzzyQuery> query =
        SearchRanker::prepareQuery(parsed->query, parsed->allowMismatch);
    if (!query) {
        // A blank query keeps every line in recency order, which is the input's: nothing to hold.
        while (const auto line = reader.next()) {
            if (line->empty()) continue;
            const std::string_view text(line->data(), line->size());
            const std::size_t tab = text.find('\t');
            out << text.substr(0, tab) << '\t'
                << (tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1))
                << '\n';
        }
        out.flush();
        return 0;
    }

    LineScorer scorer(*query);
    KeptLines kept;
    while (const auto line = reader.next()) {
        if (line->empty()) continue;
        // "appName<TAB>title" becomes the joined "appName title" in place; the name and the title
        // are its two parts. A line without a tab is an app name with an empty title.
        const std::string_view text(line->data(), line->size());
        const std::size_t tab = text.find('\t');
        std::string_view appName = text;
        std::string_view title;
        if (tab != std::string_view::npos) {
            (*line)[tab] = ' ';
            appName = text.substr(0, tab);
            title = text.substr(tab + 1);
            if (const auto score = scorer.best(appName, title, text))
                kept.add(appName, title, *score);
        } else {
            // The joined candidate is the name and a space.
            std::string joined(text);
            joined.push_back(' ');
            if (const auto score = scorer.best(appName, title, joined))
                kept.add(appName, title, *score);
        }
    }
    kept.writeRanked(out);
    out.flush();
    return 0;
}

} // namespace trevlin::tool
