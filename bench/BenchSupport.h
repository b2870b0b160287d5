#pragma once
// Small helpers shared by the benchmarks: files, clocks, memory and statistics. Scratch directories
// and the pseudo-terminal driver come from the test support library.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace zorkat::bench {

using Clock = std::chrono::steady_clock;

inline double microsecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// The peak resident memory (VmHWM) of a running process so far, from Linux's /proc: the peak that
// wait4() reports is no use here, as it carries over the forked image of the benchmark from before
// the exec.
double peakResidentKib(pid_t pid);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// Every regular file of `directory`, as "name" -> contents, sorted by name.
std::vector<std::pair<std::string, std::string>> filesIn(const std::string& directory);

// Median and nearest-rank percentile; both copy, so the samples keep their order.
double median(std::vector<double> samples);
double percentile(std::vector<double> samples, double fraction);

}  // namespace zorkat::bench
