#include "launcher_process.hpp"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace restart_test {

namespace fs = std::filesystem;

Child launch(const std::vector<std::string>& args, const fs::path& runFolder) {
    fs::create_directories(runFolder);
    std::vector<std::string> words = args;
    std::vector<char*> argv;
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    Child child;
    child.started = Clock::now();
    child.pid = ::fork();
    if (child.pid == 0) {
        if (::chdir(runFolder.c_str()) != 0) {
            ::_exit(126);
        }
        const int out = ::open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            ::close(out);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

std::optional<int> poll(const Child& child) {
    int status = 0;
    if (::waitpid(child.pid, &status, WNOHANG) != child.pid) {
        return std::nullopt;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void killNow(const Child& child) {
    ::kill(child.pid, SIGKILL);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

LogFollower::LogFollower(fs::path path) : path_(std::move(path)) {
    std::error_code ec;
    const auto size = fs::file_size(path_, ec);
    offset_ = ec ? 0 : size;
}

std::vector<std::string> LogFollower::newLines() {
    std::vector<std::string> lines;
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        return lines;
    }
    in.seekg(0, std::ios::end);
    const auto end = static_cast<std::uintmax_t>(in.tellg());
    if (end < offset_) {
        offset_ = 0; // the log was started again
    }
    in.seekg(static_cast<std::streamoff>(offset_));
    std::string chunk(static_cast<std::size_t>(end - offset_), '\0');
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    offset_ = end;
    partial_ += chunk;
    std::size_t at = 0;
    for (std::size_t nl; (nl = partial_.find('\n', at)) != std::string::npos; at = nl + 1) {
        lines.push_back(partial_.substr(at, nl - at));
    }
    partial_.erase(0, at);
    return lines;
}

} // namespace restart_test
