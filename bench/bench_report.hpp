#pragma once
// The closing lines of every benchmark, read by bench/run-all:
//   figures <measure> <project> <peer> <unit>
//   ratio <measure> <x.xx>
// The ratio is always the project's figure over the peer's: for a time lower is better, for a
// throughput higher is better. Each figure is the median of the runs made in this process.

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

inline double median(std::vector<double> runs) {
    if (runs.empty()) {
        return 0;
    }
    std::sort(runs.begin(), runs.end());
    const std::size_t mid = runs.size() / 2;
    return runs.size() % 2 ? runs[mid] : (runs[mid - 1] + runs[mid]) / 2;
}

inline void report(const char* measure, double project, double peer, const char* unit) {
    if (project <= 0 || peer <= 0) {
        std::printf("figures %s - - %s\n", measure, unit);
        return;
    }
    std::printf("figures %s %.4g %.4g %s\n", measure, project, peer, unit);
    std::printf("ratio %s %.2f\n", measure, project / peer);
    std::fflush(stdout);
}

// The figures alone, for a measure whose ratio is not aimed at (the table shows "-").
inline void reportFigures(const char* measure, double project, double peer, const char* unit) {
    if (project <= 0 || peer <= 0) {
        std::printf("figures %s - - %s\n", measure, unit);
    } else {
        std::printf("figures %s %.4g %.4g %s\n", measure, project, peer, unit);
    }
    std::fflush(stdout);
}

} // namespace bench
