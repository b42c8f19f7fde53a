#pragma once
// The system calls behind the save file, and the two operations built on them.
//
// Every open, read, write, fsync and rename of the save path goes through FileIo::current(), so a
// test can install its own (ScopedFileIo) and fail any one call. The default is plain POSIX.
//
//   readFileWithRetries(path)      // Read, Missing (no such file) or Failed (I/O error, errno text)
//   writeFileDurably(path, bytes)  // temporary file, fsync, rename, fsync of the folder

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace core {

class FileIo {
public:
    virtual ~FileIo() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t read(int fd, void* buffer, std::size_t size);
    virtual ssize_t write(int fd, const void* buffer, std::size_t size);
    virtual int fsync(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int close(int fd);

    static FileIo& current();
};

// Installs io for its lifetime; the one before comes back on destruction.
class ScopedFileIo {
public:
    explicit ScopedFileIo(FileIo& io);
    ~ScopedFileIo();
    ScopedFileIo(const ScopedFileIo&) = delete;
    ScopedFileIo& operator=(const ScopedFileIo&) = delete;

private:
    FileIo* previous_;
};

struct ReadOutcome {
    enum class Kind { Read, Missing, Failed };
    Kind kind = Kind::Missing;
    std::string text;  // the whole file when Read
    std::string error; // the system's error text when Failed
    int attempts = 0;
};

// Reads the whole file. An I/O error (anything but "no such file") is tried again up to `attempts`
// times in all; a read that failed part way never answers a part as the whole.
ReadOutcome readFileWithRetries(const std::filesystem::path& path, int attempts = 3);

// Readers see the old file or the new one, never a part, also after a power loss: the bytes go to
// "<path>.tmp", which is synced and renamed over path, and then the folder itself is synced. On
// failure the old file stays and error says why (with the system's error text).
bool writeFileDurably(const std::filesystem::path& path, std::string_view bytes, std::string* error);

} // namespace core
