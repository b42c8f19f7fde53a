#include "nginx_server.hpp"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace servers_test {
namespace {

int boundPort(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

int bindLoopback() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        throw std::runtime_error("cannot bind a loopback port");
    }
    return fd;
}

bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

} // namespace

int closedLoopbackPort() {
    const int fd = bindLoopback();
    const int port = boundPort(fd);
    close(fd);
    return port;
}

bool NginxServer::available() {
    return access(kBinary, X_OK) == 0;
}

NginxServer::NginxServer(const std::filesystem::path& root, std::uint64_t rateBytesPerSecond,
                         const std::string& configTemplate) {
    std::random_device rd;
    prefix_ = std::filesystem::temp_directory_path() / ("ulo-nginx-" + std::to_string(rd()));
    std::filesystem::create_directories(prefix_ / "tmp");
    std::ifstream in(std::string(ULO_SERVERS_DIR) + "/" + configTemplate);
    std::stringstream text;
    text << in.rdbuf();
    port_ = closedLoopbackPort();
    std::string conf = replaceAll(text.str(), "@PREFIX@", prefix_.string());
    conf = replaceAll(conf, "@ROOT@", std::filesystem::absolute(root).string());
    conf = replaceAll(conf, "@PORT@", std::to_string(port_));
    conf = replaceAll(conf, "@RATE@", std::to_string(rateBytesPerSecond));
    const auto confPath = prefix_ / "nginx.conf";
    std::ofstream(confPath) << conf;

    const std::string prefixArg = prefix_.string() + "/";
    const std::string confArg = confPath.string();
    const std::string errorArg = (prefix_ / "startup.log").string();
    const char* argv[] = {kBinary,         "-p", prefixArg.c_str(), "-c",
                          confArg.c_str(), "-e", errorArg.c_str(),  nullptr};
    if (posix_spawn(&pid_, kBinary, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        throw std::runtime_error("cannot start nginx");
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepts(port_)) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > until) {
            pid_ = -1;
            throw std::runtime_error("nginx did not start; see " + errorArg);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void NginxServer::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

NginxServer::~NginxServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(prefix_, ec);
}

} // namespace servers_test
