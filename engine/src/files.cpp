/*
 * Writes and reads whole files and tests whether a folder takes new ones. writeFileAtomically
 * fills a temporary file, syncs it and renames it over the target, so a reader opening the path
 * finds the old content or the new, not a mixture. Failures come back as false or nullopt, with a
 * message when `error` is not null.
 */
#include "engine/files.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace engine {

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    std::error_code ec;
    if (!path.parent_path().empty()) {
        // The result is not checked here: if the folder is still absent, the open below fails and
        // reports it.
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    std::filesystem::path temp = path;
    // The temporary file sits beside its target because rename cannot cross file systems: save.dat
    // is written as save.dat.tmp.
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return fail(std::string("cannot create ") + temp.string() + ": " + std::strerror(errno));
    }
    std::size_t written = 0;
    // write may take fewer bytes than asked: if 4 of 10 go, the next turn sends the other 6. An
    // interrupted call is simply repeated.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // The message is built before close and remove, which may change errno.
            const std::string why =
                std::string("cannot write ") + temp.string() + ": " + std::strerror(errno);
            ::close(fd);
            std::filesystem::remove(temp, ec);
            return fail(why);
        }
        written += static_cast<std::size_t>(n);
    }
    // The sync comes before the rename; otherwise a crash could leave the new name on data that
    // never reached the disk. close runs even after a failed sync, so the descriptor is not
    // leaked.
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        const std::string why = std::string("cannot finish ") + temp.string() + ": " + std::strerror(errno);
        std::filesystem::remove(temp, ec);
        return fail(why);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string why = std::string("cannot replace ") + path.string() + ": " + std::strerror(errno);
        std::filesystem::remove(temp, ec);
        return fail(why);
    }
    return true;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) {
            *error = "cannot open " + path.string();
        }
        return std::nullopt;
    }
    const auto fail = [&]() -> std::optional<std::string> {
        if (error) {
            *error = "cannot read " + path.string();
        }
        return std::nullopt;
    };
    // One read of the file's size: copying a large bundle through a string stream costs several
    // times that. Files of no known size (pipes, /proc) go through the stream.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && in) {
        std::string bytes(static_cast<std::size_t>(size), '\0');
        if (!in.read(bytes.data(), size)) {
            return fail();
        }
        return bytes;
    }
    in.clear();
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail state on `text`, not on `in`, so it comes back as an empty
    // string rather than nullopt.
    if (in.bad()) {
        return fail();
    }
    return text.str();
}

bool prepareWritableFolder(const std::filesystem::path& folder, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return fail(ec.message());
    }
    if (!std::filesystem::is_directory(folder, ec)) {
        return fail("not a folder");
    }
    // Permissions alone do not tell (a read-only mount, a full disk): try.
    const std::filesystem::path probe = folder / ".write-check";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return fail(std::strerror(errno));
    }
    const bool wrote = ::write(fd, "ok", 2) == 2;
    // Saved at once, since close and remove may overwrite errno before the message is made.
    const int writeErrno = errno;
    ::close(fd);
    std::filesystem::remove(probe, ec);
    return wrote || fail(std::strerror(writeErrno));
}

} // namespace engine
