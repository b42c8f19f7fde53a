#pragma once

#include <functional>
#include <string>
#include <vector>

namespace content_builder {

// Runs the jobs on `workers` threads. Stops taking new jobs after the first failure; returns false
// with the first error.
bool runJobs(const std::vector<std::function<bool(std::string&)>>& jobs, unsigned workers,
             std::string& error);

} // namespace content_builder
