// trevlin-fuzzy: runs the fuzzy matcher from the command line.
//
//   trevlin-fuzzy < pairs.tsv
//     Each input line is "query<TAB>candidate<TAB>allowMismatch" (allowMismatch 0 or 1). Prints one
//     line per input: the score with four decimals and the match kind, or "none". Malformed lines
//     are reported on standard error (and print "none"); the exit status is then 2.
#include "ScoreMode.h"

#include <cstring>
#include <iostream>
#include <string_view>

namespace {

using ModeRunner = int (*)(std::istream&, std::ostream&, std::ostream&);

struct Mode {
    std::string_view option; // empty: the default mode
    ModeRunner run;
    std::string_view summary;
};

// New modes are added here, each selected by its option.
constexpr Mode modes[] = {
    {"", trevlin::tool::runScoreMode,
     "score query<TAB>candidate<TAB>allowMismatch lines from standard input"},
};

void printUsage(std::ostream& out) {
    out << "usage: trevlin-fuzzy [--help]\n";
    for (const Mode& mode : modes)
        out << "  " << (mode.option.empty() ? "(no option)" : mode.option) << "  " << mode.summary
            << '\n';
}

} // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::string_view option = argc > 1 ? std::string_view(argv[1]) : std::string_view();
    if (option == "--help" || option == "-h") {
        printUsage(std::cout);
        return 0;
    }
    if (argc > 2) {
        std::cerr << "error: too many arguments\n";
        printUsage(std::cerr);
        return 2;
    }
    for (const Mode& mode : modes)
        if (mode.option == option) return mode.run(std::cin, std::cout, std::cerr);
    std::cerr << "error: unknown option " << option << '\n';
    printUsage(std::cerr);
    return 2;
}
