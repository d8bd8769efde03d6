// Signals delivered through a pipe. The process's one handler only writes the signal's number
// (one byte, which is async-signal-safe) to the write end that one owner per process has
// claimed; the owner's loop reads the numbers back and runs its own handlers there. Shared by
// every main queue, so two queues can never both believe they own the signals.
#pragma once

#include <vector>

namespace trevlin::signal_pipe {

/// Makes `writeFd` the process's signal pipe. True when it is now (or already was) the one;
/// false when another owner's pipe is.
bool claim(int writeFd);

/// Routes `signal` (1 to 255) to the claimed pipe, replacing its disposition so the default
/// action (ending the process) no longer happens. False when it cannot.
bool forward(int signal);

/// When `writeFd` is the process's pipe: gives it up and puts back the default action of each
/// of the signals `numbers`.
void release(int writeFd, const std::vector<int>& numbers);

/// Every byte waiting on the (non-blocking) read end `readFd`.
std::vector<unsigned char> drain(int readFd);

} // namespace trevlin::signal_pipe
