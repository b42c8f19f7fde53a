/*
 * Writes a whole file so that the target name shows either its former content or the complete new
 * one. The bytes go to a temporary file that is flushed, closed and then renamed over the target;
 * a failure at any step leaves the target alone and puts the reason in error.
 */
#include "services/capture/atomic_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace services::capture {

namespace {

std::string reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the call before it wrote anything, so try again. Short writes are
        // handled by advancing done.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::string& error) {
    // One temporary name per process and target, so two writers never share a half-written file.
    std::filesystem::path temporary = target;
    // The suffix keeps the temporary file in the target's directory, as rename cannot cross file
    // systems.
    temporary += ".part-" + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = reason("cannot create " + temporary.string());
        return false;
    }
    bool ok = writeAll(fd, bytes);
    if (!ok) {
        error = reason("cannot write " + temporary.string());
    } else if (::fsync(fd) != 0) {
        ok = false;
        error = reason("cannot flush " + temporary.string());
    }
    // close runs even after a failure, but the first error is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = reason("cannot close " + temporary.string());
    }
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        error = reason("cannot rename to " + target.string());
    }
    if (!ok) {
        std::remove(temporary.c_str());
    }
    return ok;
}

} // namespace services::capture
