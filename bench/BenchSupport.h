#pragma once
// Small helpers shared by the benchmarks: a scratch directory, files, clocks and statistics.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace zorkat::bench {

using Clock = std::chrono::steady_clock;

inline double microsecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::string& tag);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Makes `directory` the current one until the object ends (the program writes its files there).
class InDirectory {
public:
    explicit InDirectory(const std::string& directory);
    ~InDirectory();
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::string previous_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// Every regular file of `directory`, as "name" -> contents, sorted by name.
std::vector<std::pair<std::string, std::string>> filesIn(const std::string& directory);

// Median and nearest-rank percentile; both copy, so the samples keep their order.
double median(std::vector<double> samples);
double percentile(std::vector<double> samples, double fraction);

}  // namespace zorkat::bench
