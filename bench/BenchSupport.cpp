/*
 * Implements the benchmark helpers: a process's peak resident memory read from /proc, whole-file
 * reads and writes, a name-sorted snapshot of a directory's regular files, and median and
 * nearest-rank percentile over copied samples.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zorkat::bench {

double peakResidentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // rfind at position 0 is a prefix test; stod skips the blanks after the six-character
        // label and stops at the unit, so "VmHWM:    1234 kB" gives 1234.
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
    }
    throw std::runtime_error("no VmHWM for process " + std::to_string(pid));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::pair<std::string, std::string>> filesIn(const std::string& directory) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.is_regular_file())
            files.emplace_back(entry.path().filename().string(), readFile(entry.path().string()));
    }
    // Pairs sort by name first, and names within one directory differ, so the result never depends
    // on the directory's iteration order.
    std::sort(files.begin(), files.end());
    return files;
}

double median(std::vector<double> samples) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    // An even count averages the two middle values: {1, 3, 5, 7} gives (3 + 5) / 2 = 4.
    return samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2.0;
}

double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    // Nearest rank is ceil(fraction × n), clamped to 1..n and made zero-based: n = 10 and 0.95
    // give rank 10, the largest sample; fraction 0 gives rank 0, clamped to 1, the smallest.
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

}  // namespace zorkat::bench
