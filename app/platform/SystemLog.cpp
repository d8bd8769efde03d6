// Lines are passed to syslog as an argument, never as its format, so a "%" in a logged text
// (a window title, an error message) is printed as it stands.
#include "platform/SystemLog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <syslog.h>

namespace trevlin {

SystemLog::SystemLog(bool alsoToStandardError) : alsoToStandardError_(alsoToStandardError) {
    ::openlog("Trevlin", LOG_PID, LOG_USER);
}

SystemLog::~SystemLog() {
    ::closelog();
}

void SystemLog::write(std::string_view line) {
    std::string text(line);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    ::syslog(LOG_NOTICE, "%s", text.c_str());
    if (alsoToStandardError_) std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace trevlin
