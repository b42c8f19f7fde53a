#pragma once
// Starts nginx on a free loopback port serving a folder, as the current user with its own prefix in
// a temporary folder (never the system service). Stopped and cleaned up on destruction.

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace servers_test {

class NginxServer {
public:
    static constexpr const char* kBinary = "/usr/sbin/nginx";
    static bool available();

    // rateBytesPerSecond 0: full speed. Throws std::runtime_error when nginx does not come up.
    // configTemplate: a file of this folder with the same @PREFIX@, @ROOT@, @PORT@, @RATE@ holes.
    NginxServer(const std::filesystem::path& root, std::uint64_t rateBytesPerSecond = 0,
                const std::string& configTemplate = "bucket.nginx.conf.in");
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    int port() const { return port_; }
    const std::filesystem::path& prefix() const { return prefix_; } // its logs and temporary files
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The same folder served without a Content-Length (chunked).
    std::string unsizedUrl() const { return url() + "/unsized"; }
    // Kills the server at once: transfers in flight are cut.
    void kill();

private:
    std::filesystem::path prefix_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A loopback port where nothing listens (connections are refused).
int closedLoopbackPort();

} // namespace servers_test
