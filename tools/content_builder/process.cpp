/*
 * Starts other programs with posix_spawnp, waits for them and turns each way they can fail into
 * one readable message. runProgram does the work; programOutput runs a program with a scratch file
 * as its log and reads that file back.
 */
#include "process.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace content_builder {

bool runProgram(const std::vector<std::string>& argv, const std::filesystem::path& logPath,
                std::string& error) {
    if (argv.empty()) {
        error = "empty command";
        return false;
    }
    // These pointers refer to the strings of argv itself, so argv must stay unchanged until the
    // spawn call returns.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // The argument array has to end with a null pointer, as for exec.
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = logPath.empty() ? std::string("/dev/null") : logPath.string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The actions run in the order added: standard output must already be the log before standard
    // error is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    pid_t pid = 0;
    // Searches PATH for the program and returns its error code rather than setting errno, hence
    // strerror(rc) below.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR just waits again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = "cannot wait for " + argv[0] + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ostringstream message;
        message << argv[0] << " failed (" << (WIFEXITED(status) ? "exit " : "signal ")
                << (WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status)) << "):";
        // Long commands are cut after 39 arguments to keep the message readable.
        for (std::size_t i = 1; i < argv.size() && i < 40; ++i) {
            message << ' ' << argv[i];
        }
        if (!logPath.empty()) {
            std::ifstream log(logPath);
            std::string line;
            // Only the first six lines of the log are quoted.
            for (int n = 0; n < 6 && std::getline(log, line); ++n) {
                message << "\n    " << line;
            }
        }
        error = message.str();
        return false;
    }
    return true;
}

std::string programOutput(const std::vector<std::string>& argv, const std::filesystem::path& scratch) {
    std::string error;
    // The text returned also holds standard error, since runProgram sends both streams to the
    // scratch file.
    if (!runProgram(argv, scratch, error)) {
        return {};
    }
    std::ifstream in(scratch);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace content_builder
