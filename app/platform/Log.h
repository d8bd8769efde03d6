// Log port: the system log, one line per call.
#pragma once

#include <string_view>

namespace trevlin {

class Log {
public:
    virtual ~Log() = default;
    /// Writes one line. Callers pass the whole line, beginning with "Trevlin: "; a line break
    /// inside it is written as a space so that every call stays one line.
    virtual void write(std::string_view line) = 0;
};

} // namespace trevlin
