// Atomic file replacement with POSIX calls.
#include "platform/x11/wm/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace trevlin::x11::AtomicFile {

// Reads the file in binary, unchanged; a stream that went bad while copying gives empty.
std::optional<std::string> read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

bool write(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::path target = path;
    // Resolving the link first makes the rename below replace the file it points to, not the link.
    if (std::filesystem::is_symlink(target, ec)) {
        const auto resolved = std::filesystem::canonical(target, ec);
        if (ec) return false;
        target = resolved;
    }
    // An error here is ignored; `mkstemp` then fails in a missing folder, and the write returns
    // false.
    std::filesystem::create_directories(target.parent_path(), ec);
    mode_t mode = 0644;
    struct stat existing {};
    // A replaced file keeps all its mode bits; a new one gets 0644. `mkstemp` creates 0600, hence
    // the `fchmod` below.
    if (::stat(target.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

    // The temporary sits in the same folder, so the rename stays on one filesystem and replaces
    // the target in one step; the leading dot hides it from listings.
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t written = 0;
    while (ok && written < bytes.size()) {
        // Loops over short writes, retries an interrupted one, and fails on an error or a zero
        // write.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            written += static_cast<std::size_t>(n);
    }
    // Flushing before the rename keeps the new name from pointing at data not yet on disk.
    ok = ok && ::fsync(fd) == 0;
    // `close` runs even after a failure, so the descriptor is always released.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    // On any failure only the temporary goes; the target is left as it was.
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

} // namespace trevlin::x11::AtomicFile
