/*
 * Gives the process one signal handler that writes each signal's number as a byte to a single
 * claimed pipe. The owner claims its write end, forwards chosen signals to it, drains the read end
 * on its loop, and releases it when done.
 */
#include "platform/SignalPipe.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace trevlin::signal_pipe {

namespace {

// The write end the handler writes to; -1 while nobody owns the signals.
std::atomic<int> processPipe{-1};

void onSignal(int signal) {
    // The handler can interrupt code that is about to read errno, and write may change it, so
    // errno is put back before returning.
    const int saved = errno;
    const int fd = processPipe.load();
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

} // namespace

bool claim(int writeFd) {
    if (writeFd < 0) return false;
    int expected = -1;
    // Claiming the same descriptor again succeeds, so one owner can watch several signals.
    return processPipe.compare_exchange_strong(expected, writeFd) || expected == writeFd;
}

bool forward(int signal) {
    if (signal <= 0 || signal > 255) return false;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets most calls interrupted by the signal carry on.
    action.sa_flags = SA_RESTART;
    return ::sigaction(signal, &action, nullptr) == 0;
}

void release(int writeFd, const std::vector<int>& numbers) {
    int expected = writeFd;
    // Only the current owner can give up the pipe or restore default actions.
    if (writeFd < 0 || !processPipe.compare_exchange_strong(expected, -1)) return;
    for (int signal : numbers) std::signal(signal, SIG_DFL);
}

std::vector<unsigned char> drain(int readFd) {
    std::vector<unsigned char> bytes;
    unsigned char buffer[64];
    for (;;) {
        const auto n = ::read(readFd, buffer, sizeof buffer);
        // Stops at end of file, or when the non-blocking read end has no more bytes and read
        // fails.
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

} // namespace trevlin::signal_pipe
