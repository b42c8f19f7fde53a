// How long the e-mail pattern takes to decide hostile addresses up to the 254-byte cap (nested
// repetitions that make a backtracking matcher try every split), beside a plain linear scan of the
// same text (each byte looked at once). The match and depth limits bound the worst case; aim: every
// decision under a millisecond.
#include "bench_report.hpp"
#include "services/email_pattern.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::string repeat(const std::string& unit, std::size_t length, const std::string& head = "",
                   const std::string& tail = "") {
    std::string s = head;
    while (s.size() + unit.size() + tail.size() <= length) {
        s += unit;
    }
    return s + tail;
}

// Each at most the cap.
const std::vector<std::pair<std::string, std::string>>& hostileInputs() {
    static const std::vector<std::pair<std::string, std::string>> inputs = {
        {"dotted_domain_bad_end", repeat("a.", 254, "a@", "!")},
        {"dashed_domain_bad_end", repeat("a-a.", 254, "a@", "-")},
        {"one_long_label_bad_end", repeat("a", 254, "a@", ".-")},
        {"mixed_inner_chars", repeat("a_~.", 254, "x@", "_")},
        {"dotted_local_no_at", repeat("a.", 254, "", "a")},
        {"quoted_folding_unclosed", repeat(" \t", 254, "\"", "a")},
        {"quoted_pairs_unclosed", repeat("\\a", 254, "\"", "")},
        {"many_at_signs", repeat("a@", 254)},
        {"valid_many_labels", repeat("a.", 254, "name@", "org")},
    };
    return inputs;
}

// The peer: one pass over the bytes (counting at signs and dots, as any validation must read them).
int linearScan(const std::string& text) {
    int seen = 0;
    for (const char c : text) {
        seen += c == '@' ? 3 : c == '.' ? 1 : 0;
    }
    return seen;
}

std::map<std::string, std::vector<double>> g_pattern, g_scan;

template <class F>
double secondsPer(F&& f, int repeats) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i) {
        f();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

void decide(benchmark::State& state, const std::string& name, const std::string& text) {
    static const services::EmailPattern pattern;
    for (auto _ : state) {
        const double p = secondsPer([&] { benchmark::DoNotOptimize(pattern.decide(text)); }, 20);
        const double s = secondsPer([&] { benchmark::DoNotOptimize(linearScan(text)); }, 2000);
        g_pattern[name].push_back(p);
        g_scan[name].push_back(s);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["outcome"] = static_cast<double>(pattern.decide(text));
}

} // namespace

int main(int argc, char** argv) {
    for (const auto& [name, text] : hostileInputs()) {
        benchmark::RegisterBenchmark(("Decide/" + name).c_str(), [name = name,
                                                                  text = text](benchmark::State& s) {
            decide(s, name, text);
        })->Iterations(7);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double worst = 0, worstScan = 0;
    std::string worstName;
    for (const auto& [name, runs] : g_pattern) {
        const double m = bench::median(runs);
        std::printf("%-26s pattern %8.1f us   scan %6.3f us\n", name.c_str(), m * 1e6,
                    bench::median(g_scan[name]) * 1e6);
        if (m > worst) {
            worst = m;
            worstScan = bench::median(g_scan[name]);
            worstName = name;
        }
    }
    std::printf("slowest: %s (aim: under 1000 us)\n", worstName.c_str());
    bench::report("email_hostile_worst_us", worst * 1e6, worstScan * 1e6, "us");
    return 0;
}
