/*
 * Reads whole files with retries and replaces whole files through a temporary sibling, so the
 * target path holds either the old bytes or the new ones. Both functions do their descriptor work
 * through the FileIo current when they start, which forwards to the POSIX calls unless a
 * ScopedFileIo has installed another. Creating folders and removing the temporary file bypass it
 * and use std::filesystem. The helpers report failure as false with errno set, and the two public
 * functions turn that into text.
 */
#include "core/file_io.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace core {

namespace {

// Hands out the pointer by reference so ScopedFileIo can swap it. Both statics are built on first
// use, so no start-up order matters.
FileIo*& installed() {
    static FileIo posix;
    static FileIo* io = &posix;
    return io;
}

std::string systemError(int code) {
    return std::strerror(code);
}

// Reads until end of file; false (errno kept) on the first error.
bool readAll(FileIo& io, int fd, std::string& out) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = io.read(fd, buffer, sizeof buffer);
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A read may return less than the buffer holds, so only the n bytes received are kept.
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// A write may take only part of the data: if 60 of 100 bytes go through, the next call sends 40
// from offset 60. Empty input succeeds without a call.
bool writeAll(FileIo& io, int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = io.write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // Zero progress sets no errno and could repeat forever, so it becomes an error the caller
        // can describe.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

int FileIo::open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
ssize_t FileIo::read(int fd, void* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}
ssize_t FileIo::write(int fd, const void* buffer, std::size_t size) {
    return ::write(fd, buffer, size);
}
int FileIo::fsync(int fd) {
    return ::fsync(fd);
}
int FileIo::rename(const char* from, const char* to) {
    return std::rename(from, to);
}
int FileIo::close(int fd) {
    return ::close(fd);
}

FileIo& FileIo::current() {
    return *installed();
}

// Scopes must end in reverse order of creation for the right FileIo to come back. The object is
// not owned and must outlive the scope.
ScopedFileIo::ScopedFileIo(FileIo& io) : previous_(installed()) {
    installed() = &io;
}

ScopedFileIo::~ScopedFileIo() {
    installed() = previous_;
}

ReadOutcome readFileWithRetries(const std::filesystem::path& path, int attempts) {
    ReadOutcome outcome;
    FileIo& io = FileIo::current();
    // Attempt 2 waits 10 ms and attempt 3 waits 15 ms. When every attempt fails, the outcome
    // carries the last error.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        outcome.attempts = attempt;
        if (attempt > 1) {
            // Short waits: a file descriptor or a busy device may be free again a moment later.
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * attempt));
        }
        const int fd = io.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (fd < 0) {
            // An absent file is an answer, not a failure, so it ends the retries at once.
            if (errno == ENOENT || errno == ENOTDIR) {
                outcome.kind = ReadOutcome::Kind::Missing;
                return outcome;
            }
            outcome.kind = ReadOutcome::Kind::Failed;
            outcome.error = "cannot open: " + systemError(errno);
            continue;
        }
        std::string text;
        const bool ok = readAll(io, fd, text);
        // Saved before close, which may overwrite errno.
        const int readErrno = errno;
        io.close(fd);
        if (!ok) {
            outcome.kind = ReadOutcome::Kind::Failed;
            outcome.error = "cannot read: " + systemError(readErrno);
            continue;
        }
        outcome.kind = ReadOutcome::Kind::Read;
        outcome.text = std::move(text);
        // An earlier failed attempt may have left its message here.
        outcome.error.clear();
        return outcome;
    }
    return outcome;
}

// False does not always mean the old content remains: once the rename is done, a folder sync
// failure also returns false, with a message starting "saved". The error pointer may be null.
bool writeFileDurably(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    FileIo& io = FileIo::current();
    std::error_code ec;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    // The result is not checked, because a folder that could not be made shows up when the open
    // below fails.
    std::filesystem::create_directories(folder, ec);
    std::filesystem::path temp = path;
    // Staying in the same folder keeps the rename within one file system, where it replaces the
    // target in one step.
    temp += ".tmp";
    auto dropTemp = [&] {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
    };
    const int fd = io.open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return fail("cannot create " + temp.string() + ": " + systemError(errno));
    }
    if (!writeAll(io, fd, bytes)) {
        const std::string why = "cannot write " + temp.string() + ": " + systemError(errno);
        io.close(fd);
        dropTemp();
        return fail(why);
    }
    // The data must reach the disk before the rename, or a power loss could leave the final name
    // on an incomplete file.
    if (io.fsync(fd) != 0) {
        const std::string why = "cannot sync " + temp.string() + ": " + systemError(errno);
        io.close(fd);
        dropTemp();
        return fail(why);
    }
    if (io.close(fd) != 0) {
        const std::string why = "cannot close " + temp.string() + ": " + systemError(errno);
        dropTemp();
        return fail(why);
    }
    if (io.rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = "cannot replace " + path.string() + ": " + systemError(errno);
        dropTemp();
        return fail(why);
    }
    // The rename lives in the folder: without this a power loss may bring the old file back.
    const int dir = io.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dir < 0) {
        return fail("saved " + path.string() +
                    ", but cannot open its folder to sync it: " + systemError(errno));
    }
    const bool synced = io.fsync(dir) == 0;
    const int syncErrno = errno;
    io.close(dir);
    if (!synced) {
        return fail("saved " + path.string() + ", but cannot sync its folder: " + systemError(syncErrno));
    }
    return true;
}

} // namespace core
