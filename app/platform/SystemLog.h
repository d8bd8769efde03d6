// The system log: each line goes to syslog and, when asked, to standard error as well.
#pragma once

#include "platform/Log.h"

namespace trevlin {

class SystemLog final : public Log {
public:
    explicit SystemLog(bool alsoToStandardError = false);
    ~SystemLog() override;
    SystemLog(const SystemLog&) = delete;
    SystemLog& operator=(const SystemLog&) = delete;

    void write(std::string_view line) override;

private:
    bool alsoToStandardError_;
};

} // namespace trevlin
