#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace content_builder {

// Runs a program with an argument vector (never through a shell) and waits for it. Its standard
// output and error go to `logPath` when one is given, else they are discarded. False, with `error`
// set, when it cannot start or does not exit with 0.
bool runProgram(const std::vector<std::string>& argv, const std::filesystem::path& logPath,
                std::string& error);

// Standard output of a program, for version probes; empty when it fails.
std::string programOutput(const std::vector<std::string>& argv, const std::filesystem::path& scratch);

} // namespace content_builder
