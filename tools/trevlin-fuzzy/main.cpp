// trevlin-fuzzy: runs the fuzzy matcher from the command line.
//
//   trevlin-fuzzy < pairs.tsv
//     Each input line is "query<TAB>candidate<TAB>allowMismatch" (allowMismatch 0 or 1). Prints one
//     line per input: the score with four decimals and the match kind, or "none". Malformed lines
//     are reported on standard error (and print "none"); the exit status is then 2.
//
//   trevlin-fuzzy --rank QUERY [--no-mismatch] < items.tsv
//     Ranks "appName<TAB>title" lines (most recent first) as the switcher's search does and
//     prints the kept ones, best first (RankMode.h).
#include "RankMode.h"
#include "ScoreMode.h"

#include <cstring>
#include <iostream>
#include <span>
#include <string_view>
#include <vector>

namespace {

// A mode receives the arguments that follow its option.
using ModeRunner = int (*)(std::span<const std::string_view>, std::istream&, std::ostream&,
                           std::ostream&);

int runScore(std::span<const std::string_view> arguments, std::istream& in, std::ostream& out,
             std::ostream& err);

struct Mode {
    std::string_view option; // empty: the default mode
    ModeRunner run;
    std::string_view summary;
};

// New modes are added here, each selected by its option.
constexpr Mode modes[] = {
    {"", runScore, "score query<TAB>candidate<TAB>allowMismatch lines from standard input"},
    {"--rank", trevlin::tool::runRankMode,
     "QUERY [--no-mismatch]  rank appName<TAB>title lines (most recent first) from standard input"},
};

void printUsage(std::ostream& out) {
    out << "usage: trevlin-fuzzy [--help]\n";
    for (const Mode& mode : modes)
        out << "  " << (mode.option.empty() ? "(no option)" : mode.option) << "  " << mode.summary
            << '\n';
}

int runScore(std::span<const std::string_view> arguments, std::istream& in, std::ostream& out,
             std::ostream& err) {
    if (!arguments.empty()) {
        err << "error: too many arguments\n";
        printUsage(err);
        return 2;
    }
    return trevlin::tool::runScoreMode(in, out, err);
}

} // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::string_view option = argc > 1 ? std::string_view(argv[1]) : std::string_view();
    if (option == "--help" || option == "-h") {
        printUsage(std::cout);
        return 0;
    }
    const std::vector<std::string_view> arguments(argv + (argc > 1 ? 2 : 1), argv + argc);
    for (const Mode& mode : modes)
        if (mode.option == option) return mode.run(arguments, std::cin, std::cout, std::cerr);
    std::cerr << "error: unknown option " << option << '\n';
    printUsage(std::cerr);
    return 2;
}
