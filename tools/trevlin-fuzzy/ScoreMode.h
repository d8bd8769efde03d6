// The default mode of trevlin-fuzzy: one score per input line of
// "query<TAB>candidate<TAB>allowMismatch".
#pragma once

#include <iosfwd>

namespace trevlin::tool {

/// Reads every line of `in`, writes one result line per input line to `out` and one diagnostic
/// per malformed line to `err`. Returns 0, or 2 when any line was malformed.
int runScoreMode(std::istream& in, std::ostream& out, std::ostream& err);

} // namespace trevlin::tool
