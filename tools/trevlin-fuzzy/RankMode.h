// The --rank mode of trevlin-fuzzy: ranks window items read from standard input the way the
// switcher's type-to-search does, and prints the ones kept, best first.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace trevlin::tool {

// `arguments` are the ones after "--rank": QUERY, then optionally "--no-mismatch". Each input
// line is "appName<TAB>title" (a line without a tab is an app name with an empty title; empty
// lines are skipped), the first line the most recently used. Prints the kept items in the same
// form, one per line. Returns 0, or 2 with a message on `err` when the arguments are wrong.
int runRankMode(std::span<const std::string_view> arguments, std::istream& in, std::ostream& out,
                std::ostream& err);

} // namespace trevlin::tool
